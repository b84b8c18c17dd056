#include "main/vendor/ReplyReader.h"

#include <limits>

namespace {

// The status line's start the fetches take, the protocol name in any letter case.
const QByteArray kStatusStart = QByteArrayLiteral("http/1.1 200");

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalsNoCase(QByteArrayView text, QByteArrayView lowerText) {
    if (text.size() != lowerText.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (lower(text[i]) != lowerText[i])
            return false;
    return true;
}

// Whether text (no line end yet) may still grow into a 200 status line. The code is
// followed by a blank and a reason phrase, or by the line end; a CR that ends the
// text so far may be the start of that line end.
bool mayBeginStatus(QByteArrayView text) {
    const qsizetype n = qMin(text.size(), kStatusStart.size());
    if (!equalsNoCase(text.first(n), QByteArrayView(kStatusStart).first(n)))
        return false;
    if (text.size() <= kStatusStart.size())
        return true;
    const char next = text[kStatusStart.size()];
    return next == ' ' || (next == '\r' && text.size() == kStatusStart.size() + 1);
}

// A whole status line (its line end taken off): the code ends the line or a blank
// follows it.
bool isOkStatus(QByteArrayView line) {
    return line.size() >= kStatusStart.size() && mayBeginStatus(line) &&
           (line.size() == kStatusStart.size() || line[kStatusStart.size()] == ' ');
}

// The line from `from` up to its LF, without the LF and a CR before it.
QByteArrayView lineAt(const QByteArray &reply, qsizetype from, qsizetype lf) {
    qsizetype end = lf;
    if (end > from && reply.at(end - 1) == '\r')
        --end;
    return QByteArrayView(reply).sliced(from, end - from);
}

bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

QByteArrayView trimOws(QByteArrayView value) {
    while (!value.isEmpty() && (value.front() == ' ' || value.front() == '\t'))
        value = value.sliced(1);
    while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\t'))
        value.chop(1);
    return value;
}

// A Content-Length value: digits only; -1 for anything else or a number too large
// for any body.
qint64 lengthValue(QByteArrayView value) {
    if (value.isEmpty() || value.size() > 18)
        return -1;
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return -1;
        length = length * 10 + (c - '0');
    }
    return length;
}

} // namespace

HttpReplyReader::Step HttpReplyReader::refuse(QString problem) {
    m_problem = std::move(problem);
    return Step::Refuse;
}

HttpReplyReader::Step HttpReplyReader::Advance(const QByteArray &reply) {
    if (!m_problem.isEmpty())
        return Step::Refuse;
    if (m_bodyStart < 0) {
        const qsizetype statusEnd = reply.indexOf('\n');
        if (statusEnd < 0) {
            if (!mayBeginStatus(reply))
                return refuse(QStringLiteral("the reply is not an HTTP/1.1 200 reply"));
            if (reply.size() > MaxHeaderSize)
                return refuse(QStringLiteral("the reply's header is too long"));
            return Step::Wait;
        }
        if (!isOkStatus(lineAt(reply, 0, statusEnd)))
            return refuse(QStringLiteral("the reply is not an HTTP/1.1 200 reply"));
        // The header ends at the first empty line after the status line.
        qsizetype from = statusEnd + 1;
        for (;;) {
            const qsizetype lf = reply.indexOf('\n', from);
            if (lf < 0)
                break;
            if (lineAt(reply, from, lf).isEmpty())
                return readHeader(reply, from, lf + 1);
            from = lf + 1;
        }
        if (reply.size() > MaxHeaderSize)
            return refuse(QStringLiteral("the reply's header is too long"));
        return Step::Wait;
    }
    return reply.size() - m_bodyStart >= m_length ? Step::Complete : Step::Wait;
}

HttpReplyReader::Step HttpReplyReader::readHeader(const QByteArray &reply, qsizetype headerEnd,
                                                  qsizetype bodyStart) {
    if (bodyStart > MaxHeaderSize)
        return refuse(QStringLiteral("the reply's header is too long"));
    qint64 length = -1;
    qsizetype from = reply.indexOf('\n') + 1;
    while (from < headerEnd) {
        const qsizetype lf = reply.indexOf('\n', from);
        const QByteArrayView line = lineAt(reply, from, lf);
        from = lf + 1;
        const qsizetype colon = line.indexOf(':');
        // No name, a blank before the colon, or a folded line: not a header line.
        if (colon <= 0)
            return refuse(QStringLiteral("the reply has a malformed header line"));
        const QByteArrayView name = line.first(colon);
        for (const char c : name)
            if (!isTokenChar(c))
                return refuse(QStringLiteral("the reply has a malformed header line"));
        const QByteArrayView value = trimOws(line.sliced(colon + 1));
        if (equalsNoCase(name, "transfer-encoding"))
            return refuse(QStringLiteral("the reply's body is transfer-coded"));
        if (equalsNoCase(name, "content-length")) {
            const qint64 announced = lengthValue(value);
            if (announced < 0 || (length >= 0 && announced != length))
                return refuse(QStringLiteral("the reply's Content-Length is not one plain number"));
            length = announced;
        }
    }
    if (length < 0)
        return refuse(QStringLiteral("the reply announces no length"));
    if (length > MaxBodyLength)
        return refuse(QStringLiteral("the reply's body is longer than %1 bytes").arg(MaxBodyLength));
    m_length = length;
    m_bodyStart = bodyStart;
    return reply.size() - m_bodyStart >= m_length ? Step::Complete : Step::Wait;
}

QByteArray HttpReplyReader::Body(const QByteArray &reply) const {
    if (m_bodyStart < 0)
        return {};
    return reply.mid(m_bodyStart, m_length);
}

QString HttpReplyReader::ProblemAtClose() const {
    if (!m_problem.isEmpty())
        return m_problem;
    return m_bodyStart < 0 ? QStringLiteral("the reply ended before its header was whole")
                           : QStringLiteral("the reply ended before its announced length");
}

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

QByteArray FileTextOfBody(const QByteArray &body) {
    QByteArray text = body;
    if (!text.contains("\r\n"))
        text.replace('\n', "\r\n");
    return text.left(qMax<qsizetype>(0, text.size() - 2)) + QByteArrayLiteral("\r\n");
}
