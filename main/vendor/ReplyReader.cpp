#include "main/vendor/ReplyReader.h"

#include <limits>

namespace {

const QByteArray kStatusLine = QByteArrayLiteral("http/1.1 200 ok");
const QByteArray kLengthHeader = QByteArrayLiteral("content-length: ");
const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");

// Case-insensitive search for an ASCII lower-case needle.
qsizetype indexOfNoCase(const QByteArray &haystack, const QByteArray &lowerNeedle, qsizetype from = 0) {
    const qsizetype last = haystack.size() - lowerNeedle.size();
    for (qsizetype i = from; i <= last; ++i) {
        qsizetype k = 0;
        while (k < lowerNeedle.size()) {
            char c = haystack.at(i + k);
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != lowerNeedle.at(k))
                break;
            ++k;
        }
        if (k == lowerNeedle.size())
            return i;
    }
    return -1;
}

QByteArray trimBlanks(const QByteArray &text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == ' ')
        ++from;
    while (to > from && text.at(to - 1) == ' ')
        --to;
    return text.mid(from, to - from);
}

} // namespace

qint64 LeadingNumber(const QByteArray &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == ' ')
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::numeric_limits<qint64>::max();
        value = value * 10 + (text.at(i) - '0');
    }
    return value;
}

QByteArray AnnouncedLengthReader::MeasuredBody(const QByteArray &reply) {
    const qsizetype pair = reply.indexOf("\r\r");
    if (pair >= 0)
        return reply.mid(pair + 2);
    const qsizetype end = reply.indexOf(kHeaderEnd);
    return end < 0 ? QByteArray() : reply.mid(end + kHeaderEnd.size());
}

AnnouncedLengthReader::Step AnnouncedLengthReader::Advance(const QByteArray &reply) {
    // The reply only grows, so a status line found once stays found.
    if (!m_statusSeen) {
        if (indexOfNoCase(reply, kStatusLine) < 0)
            return Step::Refuse;
        m_statusSeen = true;
    }
    if (m_length == 0) {
        const qsizetype header = indexOfNoCase(reply, kLengthHeader);
        if (header < 0)
            return Step::Wait;
        qsizetype lineEnd = reply.indexOf("\r\n", header);
        if (lineEnd < 0)
            lineEnd = reply.indexOf('\n', header);
        if (lineEnd < 0)
            return Step::Wait;
        const qsizetype valueStart = header + kLengthHeader.size() - 1; // the blank after the colon
        m_length = LeadingNumber(reply.mid(valueStart, lineEnd - valueStart));
        if (m_length > MaxBodyLength)
            return Step::Refuse;
        return Step::Wait;
    }
    if (!reply.contains(kHeaderEnd))
        return Step::Wait;
    return MeasuredBody(reply).size() == m_length ? Step::Complete : Step::Wait;
}

std::optional<QByteArray> ReplyBody(const QByteArray &reply) {
    const QByteArray trimmed = trimBlanks(reply);
    const qsizetype end = trimmed.indexOf(kHeaderEnd);
    if (end < 0)
        return std::nullopt;
    QByteArray body = trimmed.mid(end + kHeaderEnd.size());
    if (!body.contains("\r\n"))
        body.replace('\n', "\r\n");
    return body;
}

QByteArray FileTextOfBody(const QByteArray &body) {
    return body.left(qMax<qsizetype>(0, body.size() - 2)) + QByteArrayLiteral("\r\n");
}
