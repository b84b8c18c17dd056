/*
 * Checks one decoded message and builds the framed answer to it. ParseRequest runs its tests in
 * order and returns at the first that fails, so a Request carries either an address or a reason,
 * not both. AnswerFrame takes such a reason, or an empty string for success, and keeps no state.
 */
#include "browser/host/NativeMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace tarnpane {

namespace {

bool HasControlCharacter(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Counts a surrogate pair as one character: a letter followed by an emoji outside the basic plane
// has size 3 in UTF-16 but counts as 2. An unpaired surrogate counts as one.
qsizetype CharacterCount(const QString &text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return count;
}

// The scheme's length with "://", or 0 when it is neither http nor https.
qsizetype WebSchemeLength(const QString &url) {
    for (const QLatin1StringView scheme : {QLatin1StringView("http://"), QLatin1StringView("https://")})
        if (url.startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    return 0;
}

Request Refused(const QString &why) {
    return Request{QString(), why};
}

} // namespace

Request ParseRequest(const QByteArray &message) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Refused(QStringLiteral("the message is not valid JSON: ") + parseError.errorString());
    const QJsonObject object = document.object();
    // object() gives an empty object for a JSON array, so isObject() is asked as well; size 1
    // together with contains() rules out extra members.
    if (!document.isObject() || object.size() != 1 || !object.contains(QLatin1StringView("url")))
        return Refused(QStringLiteral("the message must be an object with \"url\" alone"));
    const QJsonValue value = object.value(QLatin1StringView("url"));
    if (!value.isString())
        return Refused(QStringLiteral("\"url\" must be a string"));

    const QString url = value.toString();
    const qsizetype schemeLength = WebSchemeLength(url);
    if (schemeLength == 0)
        return Refused(QStringLiteral("the address is not an http or https address"));
    if (CharacterCount(url) > kMaxUrlCharacters)
        return Refused(QStringLiteral("the address is longer than %1 characters").arg(kMaxUrlCharacters));
    if (HasControlCharacter(url))
        return Refused(QStringLiteral("the address holds a control character"));
    if (schemeLength == url.size() || QStringLiteral("/?#").contains(url.at(schemeLength)))
        return Refused(QStringLiteral("the address names no host"));
    return Request{url, QString()};
}

QByteArray AnswerFrame(const QString &error) {
    QJsonObject answer{{QStringLiteral("ok"), error.isEmpty()}};
    if (!error.isEmpty())
        answer.insert(QStringLiteral("error"), error);
    const QByteArray json = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    // The prefix counts UTF-8 bytes of JSON, not characters and not itself: {"ok":true} is 11
    // bytes, so the frame has 15.
    const auto length = static_cast<std::uint32_t>(json.size());
    QByteArray frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);
    return frame + json;
}

} // namespace tarnpane
