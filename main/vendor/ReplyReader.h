#pragma once

#include <QByteArray>
#include <QString>

// Reads the vendor web server's reply to one GET as an HTTP/1.1 message (RFC 9112)
// while its pieces arrive: the status line is the first line and must say 200, the
// header lines that follow are read as headers up to the empty line, and the body is
// exactly the Content-Length bytes after it. Each received byte is one character;
// the reply is kept whole, as received, and the reader is asked after every piece.
class HttpReplyReader {
public:
    enum class Step {
        Wait,     // more data is needed
        Refuse,   // not a reply the fetch takes: Problem() says why
        Complete, // the body has its announced length: Body() gives it
    };

    // The largest body taken, and the most header text read before the empty line.
    static constexpr qint64 MaxBodyLength = 4 * 1024 * 1024;
    static constexpr qsizetype MaxHeaderSize = 16 * 1024;

    // The reply only grows between calls. A short first piece waits as long as it
    // could still begin a 200 status line.
    Step Advance(const QByteArray &reply);

    // The announced body length; -1 while the header is not read.
    qint64 AnnouncedLength() const { return m_length; }
    bool HeaderRead() const { return m_bodyStart >= 0; }
    // After Complete: exactly the announced number of bytes after the header; bytes
    // that follow them are not part of the body.
    QByteArray Body(const QByteArray &reply) const;
    // Why the reply was refused, or why a reply that ended now is not whole.
    QString Problem() const { return m_problem; }
    QString ProblemAtClose() const;

    void Reset() { *this = HttpReplyReader(); }

private:
    Step refuse(QString problem);
    Step readHeader(const QByteArray &reply, qsizetype headerEnd, qsizetype bodyStart);

    qsizetype m_bodyStart = -1;
    qint64 m_length = -1;
    QString m_problem;
};

// A downloaded body as it is written to its file: bare line feeds made CR LF when
// the body holds no CR LF, then the body without its last two characters and CR LF
// (a body ending in a line break is written unchanged).
QByteArray FileTextOfBody(const QByteArray &body);

// Leading blanks skipped, digits read up to the first other character; no digits
// give 0. Saturates instead of overflowing.
qint64 LeadingNumber(const QByteArray &text);
