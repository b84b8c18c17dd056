#include "main/lookup/AnswerText.h"

#include <QStringDecoder>

#include <array>

QByteArray ExpandLineFeeds(const QByteArray &piece) {
    QByteArray out;
    out.reserve(piece.size() + piece.count('\n'));
    for (const char c : piece) {
        if (c == '\n')
            out.append('\r');
        out.append(c);
    }
    return out;
}

QByteArray NewlinesFromBoxLineEnds(const QByteArray &text) {
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) == '\r' && i + 2 < n && text.at(i + 1) == '\r' && text.at(i + 2) == '\n') {
            out.append('\n');
            i += 2;
        } else if (text.at(i) == '\r' && i + 1 < n && text.at(i + 1) == '\n') {
            out.append('\n');
            i += 1;
        } else {
            out.append(text.at(i));
        }
    }
    return out;
}

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves undefined map
// to the C1 control of the same value, as Windows itself converts them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeWindows1252(const QByteArray &bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b <= 0x9F ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

} // namespace

QString DecodeAnswerForDisplay(const QByteArray &bytes) {
    // Keep a leading byte order mark as a character: every byte of the answer counts.
    // Stateless: a sequence cut off at the end is an error, not a state kept for later.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

QString ResultBoxText(const QByteArray &box) {
    return DecodeAnswerForDisplay(NewlinesFromBoxLineEnds(box));
}

QByteArray ResultBoxShownBytes(const QByteArray &box, qsizetype limit) {
    if (box.size() <= limit)
        return box;
    qsizetype cut = limit;
    // Not inside a UTF-8 sequence: a continuation byte stays with its lead byte.
    for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(box.at(cut)) & 0xC0) == 0x80; ++i)
        --cut;
    // Not inside a line end: a CR before the cut may belong to the line end after it.
    while (cut > 0 && box.at(cut - 1) == '\r')
        --cut;
    return box.left(cut);
}

QString ResultBoxCutNote(qsizetype shownBytes) {
    return QStringLiteral(
               "[This answer is longer than 1 MiB. Only its first %L1 bytes are shown below; the rest "
               "was cut.]")
        .arg(shownBytes);
}

QString ResultBoxShownText(const QByteArray &box, qsizetype limit) {
    const QByteArray shown = ResultBoxShownBytes(box, limit);
    if (shown.size() == box.size())
        return ResultBoxText(box);
    return ResultBoxCutNote(shown.size()) + QStringLiteral("\n\n") + ResultBoxText(shown);
}
