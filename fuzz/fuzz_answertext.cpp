// The answer text helpers: line ends expanded piece by piece as a whole, box line ends
// turned back into "\n", and bytes decoded for display (UTF-8 when valid, else one
// character per byte in Windows-1252), for any bytes.

#include "FuzzSupport.h"

#include "main/lookup/AnswerText.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);

    const QByteArray expanded = ExpandLineFeeds(bytes);
    FUZZ_CHECK(expanded.size() == bytes.size() + bytes.count('\n'));
    QByteArray pieceByPiece;
    qsizetype at = 0;
    for (const qsizetype piece : fuzz::PieceSizes(bytes, bytes.size())) {
        pieceByPiece += ExpandLineFeeds(bytes.sliced(at, piece));
        at += piece;
    }
    FUZZ_CHECK(pieceByPiece == expanded);

    // What the box shows of an expanded answer is the answer with CR LF read as "\n".
    QByteArray lineFeeds = bytes;
    lineFeeds.replace("\r\n", "\n");
    FUZZ_CHECK(NewlinesFromBoxLineEnds(expanded) == lineFeeds);
    FUZZ_CHECK(NewlinesFromBoxLineEnds(bytes).size() <= bytes.size());

    const QString shown = DecodeAnswerForDisplay(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString utf8Text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        FUZZ_CHECK(shown.toUtf8() == bytes); // every byte kept, a byte order mark too
    } else {
        FUZZ_CHECK(shown.size() == bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto byte = std::uint8_t(bytes.at(i));
            if (byte < 0x80 || byte > 0x9F)
                FUZZ_CHECK(shown.at(i).unicode() == byte);
        }
    }
    (void)ResultBoxText(bytes);
    return 0;
}
