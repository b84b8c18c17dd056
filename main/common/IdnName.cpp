#include "main/common/IdnName.h"

#include <idn2.h>

#include <QChar>
#include <QSet>

#include <cstdlib>
#include <memory>

namespace {

// UTS #46 maps these to "."; they must split labels before anything else looks at them.
bool isIdeographicStop(QChar c) {
    return c == QChar(0x3002) || c == QChar(0xFF0E) || c == QChar(0xFF61);
}

bool isAscii(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool hasAceLabel(const QString &name) {
    for (const QStringView label : QStringView(name).split(QLatin1Char('.')))
        if (label.startsWith(QLatin1String("xn--"), Qt::CaseInsensitive))
            return true;
    return false;
}

struct Conversion {
    int code = IDN2_OK;
    QString ascii;
};

// IDNA 2008 lookup with the UTS #46 mapping, non-transitional, STD3 rules (letters,
// digits and hyphens only).
Conversion convert(const QString &name) {
    const QByteArray utf8 = name.toUtf8();
    char *out = nullptr;
    const int code =
        idn2_lookup_u8(reinterpret_cast<const uint8_t *>(utf8.constData()),
                       reinterpret_cast<uint8_t **>(&out), IDN2_NONTRANSITIONAL | IDN2_USE_STD3_ASCII_RULES);
    const std::unique_ptr<char, decltype(&idn2_free)> owned(out, &idn2_free);
    if (code != IDN2_OK)
        return {code, QString()};
    return {code, QString::fromLatin1(out)};
}

// libidn2's text, but for a label too long once encoded, which it names by the
// buffer that overflowed.
QString reasonFor(int code) {
    if (code == IDN2_TOO_BIG_LABEL || code == IDN2_PUNYCODE_BIG_OUTPUT)
        return QStringLiteral("its ASCII form is longer than 63 octets");
    return QString::fromUtf8(idn2_strerror(code));
}

// Why the whole name has no ASCII form, naming the first label that has none of its
// own when there is one.
QString failureDetail(const QString &name, int code) {
    for (const QString &label : name.split(QLatin1Char('.'))) {
        const Conversion one = convert(label);
        if (one.code != IDN2_OK)
            return QStringLiteral("the label \"%1\": %2").arg(label, reasonFor(one.code));
    }
    return reasonFor(code);
}

// Scripts that are written together in one word: Japanese mixes Han, Hiragana and
// Katakana; Korean Han and Hangul; Chinese Han and Bopomofo; each of them with Latin.
bool isUsualMix(QSet<QChar::Script> scripts) {
    if (scripts.size() <= 1)
        return true;
    scripts.remove(QChar::Script_Latin);
    const QList<QSet<QChar::Script>> together = {
        {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
        {QChar::Script_Han, QChar::Script_Hangul},
        {QChar::Script_Han, QChar::Script_Bopomofo},
    };
    for (const QSet<QChar::Script> &group : together)
        if (group.contains(scripts))
            return true;
    return false;
}

QString scriptName(QChar::Script script) {
    switch (script) {
    case QChar::Script_Latin:
        return QStringLiteral("Latin");
    case QChar::Script_Greek:
        return QStringLiteral("Greek");
    case QChar::Script_Cyrillic:
        return QStringLiteral("Cyrillic");
    case QChar::Script_Armenian:
        return QStringLiteral("Armenian");
    case QChar::Script_Hebrew:
        return QStringLiteral("Hebrew");
    case QChar::Script_Arabic:
        return QStringLiteral("Arabic");
    case QChar::Script_Han:
        return QStringLiteral("Han");
    case QChar::Script_Hiragana:
        return QStringLiteral("Hiragana");
    case QChar::Script_Katakana:
        return QStringLiteral("Katakana");
    case QChar::Script_Hangul:
        return QStringLiteral("Hangul");
    default:
        return QStringLiteral("script %1").arg(int(script));
    }
}

// IDNA allows a label to mix scripts; a look-alike such as a Cyrillic "а" in a Latin
// word is still worth a line in the log.
QStringList mixedScriptNotices(const QString &name) {
    QStringList notices;
    for (const QString &label : name.split(QLatin1Char('.'))) {
        QSet<QChar::Script> scripts;
        QList<QChar::Script> order;
        for (const char32_t c : label.toUcs4()) {
            const QChar::Script script = QChar::script(c);
            if (script == QChar::Script_Common || script == QChar::Script_Inherited ||
                script == QChar::Script_Unknown)
                continue;
            if (!scripts.contains(script))
                order.append(script);
            scripts.insert(script);
        }
        if (isUsualMix(scripts))
            continue;
        QStringList names;
        for (const QChar::Script script : order)
            names.append(scriptName(script));
        notices.append(QStringLiteral("The label \"%1\" mixes %2 letters.")
                           .arg(label, names.join(QStringLiteral(" and "))));
    }
    return notices;
}

} // namespace

QString WithAsciiFullStops(const QString &name) {
    QString mapped = name;
    for (QChar &c : mapped)
        if (isIdeographicStop(c))
            c = QLatin1Char('.');
    return mapped;
}

QueryName ToQueryName(const QString &name) {
    QueryName result;
    const QString mapped = WithAsciiFullStops(name);
    result.check = CheckDomainName(mapped);
    if (!result.Ok())
        return result;
    if (isAscii(mapped) && !hasAceLabel(mapped)) {
        result.ascii = mapped;
        return result;
    }
    const Conversion whole = convert(mapped);
    if (whole.code != IDN2_OK) {
        result.check = {NameFault::NoAsciiForm, 0, failureDetail(mapped, whole.code)};
        return result;
    }
    // An ASCII name is sent as written once its xn-- labels proved valid.
    result.ascii = isAscii(mapped) ? mapped : whole.ascii;
    // The limits in octets apply to the ASCII form: a long international label can
    // outgrow 63 octets as an xn-- label.
    if (const NameCheck sent = CheckDomainName(result.ascii); !sent.Ok()) {
        result.check = {NameFault::NoAsciiForm, 0,
                        sent.fault == NameFault::LabelTooLong ? reasonFor(IDN2_TOO_BIG_LABEL)
                                                              : sent.Reason()};
        return result;
    }
    result.notices = mixedScriptNotices(mapped);
    return result;
}

QString AsciiFormLogLine(const QString &written, const QueryName &name) {
    if (!name.Ok() || name.ascii == written)
        return QString();
    return QStringLiteral("International name %1 is asked as %2.").arg(written, name.ascii);
}

QString NoAsciiFormLogLine(const QString &written, const NameCheck &check) {
    return QStringLiteral("Invalid name %1: %2.").arg(written, check.Reason());
}
