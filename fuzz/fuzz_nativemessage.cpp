// The browser handler's native-messaging request and answer. Any message is read
// without a crash; a request it takes is an http or https address within the limits,
// and written again as a request it reads back as the same address. An answer frame
// carries its own length and reads back as JSON.

#include "FuzzSupport.h"

#include "browser/host/NativeMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const tarnpane::Request request = tarnpane::ParseRequest(input);
    if (request.Good()) {
        FUZZ_CHECK(request.url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                   request.url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
        FUZZ_CHECK(request.url.size() <= 2 * tarnpane::kMaxUrlCharacters);
        for (const QChar c : request.url)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f);
        const QByteArray again =
            QJsonDocument(QJsonObject{{QStringLiteral("url"), request.url}}).toJson(QJsonDocument::Compact);
        const tarnpane::Request reread = tarnpane::ParseRequest(again);
        FUZZ_CHECK(reread.Good() && reread.url == request.url);
    }

    // The refusal reason (or the input as text) as an answer's error.
    const QString error = request.Good() ? QString::fromUtf8(input) : request.error;
    const QByteArray frame = tarnpane::AnswerFrame(error);
    FUZZ_CHECK(frame.size() >= 4);
    std::uint32_t length = 0;
    std::memcpy(&length, frame.constData(), sizeof length);
    FUZZ_CHECK(qsizetype(length) == frame.size() - 4);
    QJsonParseError parseError{};
    const QJsonDocument answer = QJsonDocument::fromJson(frame.mid(4), &parseError);
    FUZZ_CHECK(parseError.error == QJsonParseError::NoError && answer.isObject());
    return 0;
}
