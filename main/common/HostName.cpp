/*
 * Checks names and queries and words the refusal. CheckDomainName goes from characters to labels
 * to total length and returns at the first fault, so the order of its tests decides which reason
 * the user reads. The NameCheck it returns carries the fault and, for character faults, the code
 * point; Reason turns these into a clause that the two message functions put in brackets.
 * CheckQueryText shares only the control character test.
 */
#include "main/common/HostName.h"

#include <QChar>
#include <QList>
#include <QStringList>

#include <optional>

namespace {

// Both limits are compared with counts of code points, and a length equal to the limit passes. The
// total counts the dots too.
constexpr qsizetype kMaxLabel = 63;
constexpr qsizetype kMaxName = 253;

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

bool isControl(char32_t c) {
    // U+2028 and U+2029 have separator categories of their own, not Other_Control, so the category
    // test alone would let them through.
    return QChar::category(c) == QChar::Other_Control || isLineBreak(c);
}

// Letters, digits and "-" in ASCII; beyond it letters, marks and digits, which the
// international form (IDNA) can carry. Everything else no host name holds.
bool isLabelCharacter(char32_t c) {
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'-';
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

QString codePoint(char32_t c) {
    // Padded to at least four digits: a tab gives U+0009.
    return QStringLiteral("U+") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// A visible character in quotes, anything else by its code point.
QString characterName(char32_t c) {
    // Format characters such as U+200B would be invisible between quotes, so they are shown by
    // number. ASCII needs no such test, because CheckDomainName has already returned on control
    // characters.
    if (c < 0x80 || (QChar::isPrint(c) && QChar::category(c) != QChar::Other_Format))
        return QLatin1Char('"') + QString::fromUcs4(&c, 1) + QLatin1Char('"');
    return codePoint(c);
}

// The first control character, if any (NUL included).
std::optional<char32_t> firstControl(const QList<uint> &codePoints) {
    for (const uint c : codePoints)
        if (isControl(c))
            return c;
    return std::nullopt;
}

} // namespace

QString NameCheck::Reason() const {
    switch (fault) {
    case NameFault::None:
        return QString();
    case NameFault::Empty:
        return QStringLiteral("it is empty");
    case NameFault::ControlCharacter:
        return isLineBreak(character)
                   ? QStringLiteral("it holds a line break")
                   : QStringLiteral("it holds the control character ") + codePoint(character);
    case NameFault::Blank:
        return QStringLiteral("it holds a blank");
    case NameFault::ForbiddenCharacter:
        return QStringLiteral("it holds the character ") + characterName(character);
    case NameFault::EmptyLabel:
        return QStringLiteral("it has an empty label");
    case NameFault::NoExtension:
        return QStringLiteral("it has no extension");
    case NameFault::HyphenAtLabelEdge:
        return QStringLiteral("a label begins or ends with \"-\"");
    case NameFault::LabelTooLong:
        return QStringLiteral("a label is longer than %1 characters").arg(kMaxLabel);
    case NameFault::NameTooLong:
        return QStringLiteral("it is longer than %1 characters").arg(kMaxName);
    case NameFault::NoAsciiForm:
        return QStringLiteral("it has no valid ASCII form: ") + detail;
    }
    return QString();
}

NameCheck CheckDomainName(const QString &name) {
    if (name.isEmpty())
        return {NameFault::Empty};
    // Code points, so that a letter beyond the first plane is one character; a lone
    // surrogate becomes U+FFFD, which no label holds.
    const QList<uint> codePoints = name.toUcs4();
    // Controls are sought in the whole name first: "a b" followed by a line feed reports the line
    // break, not the blank.
    if (const std::optional<char32_t> c = firstControl(codePoints))
        return {NameFault::ControlCharacter, *c};
    for (const uint c : codePoints) {
        if (c == U'.' || isLabelCharacter(c))
            continue;
        if (QChar::category(c) == QChar::Separator_Space)
            return {NameFault::Blank, c};
        return {NameFault::ForbiddenCharacter, c};
    }

    // The split keeps empty pieces: "example." gives "example" and "", which is reported as an
    // empty label.
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString &label : labels)
        if (label.isEmpty())
            return {NameFault::EmptyLabel};
    if (labels.size() < 2)
        return {NameFault::NoExtension};
    for (const QString &label : labels) {
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return {NameFault::HyphenAtLabelEdge};
        // Counted in code points, since the QString's own size would count a letter beyond the
        // first plane twice.
        if (label.toUcs4().size() > kMaxLabel)
            return {NameFault::LabelTooLong};
    }
    if (codePoints.size() > kMaxName)
        return {NameFault::NameTooLong};
    return {};
}

// An empty query passes, unlike an empty domain name.
NameCheck CheckQueryText(const QString &query) {
    if (const std::optional<char32_t> c = firstControl(query.toUcs4()))
        return {NameFault::ControlCharacter, *c};
    return {};
}

QString InvalidDomainNameMessage(const NameCheck &check) {
    return QStringLiteral("You have entered an invalid domain name (%1). The search will now end.")
        .arg(check.Reason());
}

QString InvalidQueryMessage(const NameCheck &check) {
    return QStringLiteral("You have entered an invalid query (%1). The search will now end.")
        .arg(check.Reason());
}
