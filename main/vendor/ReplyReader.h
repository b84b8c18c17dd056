#pragma once

#include <QByteArray>
#include <optional>

// Reads the vendor web server's replies to the table and services fetches. Each
// received byte is one character; the reply is kept whole, as received.
class AnnouncedLengthReader {
public:
    enum class Step {
        Wait,     // more data may follow
        Refuse,   // not a 200 reply, or one announcing a body over the limit: drop it
        Complete, // the body has its announced length: process the reply now
    };

    // The largest body the reader takes. The length header is read as a 32-bit
    // number; anything announced above this is refused as a bad reply.
    static constexpr qint64 MaxBodyLength = 4 * 1024 * 1024;

    // Runs after every piece appended to the reply. The length is learned in one
    // call and completeness is tested only from the next call on.
    Step Advance(const QByteArray &reply);

    // 0 while not yet known.
    qint64 AnnouncedLength() const { return m_length; }
    void Reset() { *this = AnnouncedLengthReader(); }

    // The body as the completeness test measures it: after the first CR CR pair when
    // the reply holds one, else after the first CR LF CR LF.
    static QByteArray MeasuredBody(const QByteArray &reply);

private:
    bool m_statusSeen = false;
    qint64 m_length = 0;
};

// The body a complete reply is processed with: blanks around the reply dropped, the
// text after the first CR LF CR LF, bare line feeds made CR LF when the body holds no
// CR LF. None when the reply has no empty line after its header.
std::optional<QByteArray> ReplyBody(const QByteArray &reply);

// The text a body is written to its file as: the body without its last two
// characters, then CR LF. A body ending in a line break is written unchanged.
QByteArray FileTextOfBody(const QByteArray &body);

// Leading blanks skipped, digits read up to the first other character; no digits
// give 0. Saturates instead of overflowing.
qint64 LeadingNumber(const QByteArray &text);
