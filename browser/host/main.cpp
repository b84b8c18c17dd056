// tarnpane-host: the native-messaging host through which the Tarnlook browser extension
// starts Tarnlook on the page being viewed. The browser starts it with the extension's
// origin as argument and speaks on its standard input and output; every request gets
// one answer, and a malformed one is refused without ending the conversation, except a
// message cut short by the end of the input.

#include "browser/Tarnpane.h"
#include "browser/host/NativeMessage.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace {

enum class ReadResult { Whole, End, CutShort };

// Reads up to size bytes; Whole when all came, End when none came before the end of
// the input, CutShort when some did. got receives the count read.
ReadResult ReadFully(char *buffer, std::size_t size, std::size_t &got) {
    got = 0;
    while (got < size) {
        const ssize_t n = read(STDIN_FILENO, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return got == 0 ? ReadResult::End : ReadResult::CutShort;
        got += static_cast<std::size_t>(n);
    }
    return ReadResult::Whole;
}

// Reads and drops size bytes in small pieces; false when the input ended first.
bool Skip(std::uint64_t size) {
    char buffer[16 * 1024];
    while (size > 0) {
        std::size_t got = 0;
        const std::size_t piece = size < sizeof buffer ? std::size_t(size) : sizeof buffer;
        if (ReadFully(buffer, piece, got) != ReadResult::Whole)
            return false;
        size -= piece;
    }
    return true;
}

bool Answer(const QString &error) {
    const QByteArray frame = tarnpane::AnswerFrame(error);
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t n =
            write(STDOUT_FILENO, frame.constData() + written, std::size_t(frame.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

QString CutShort(std::size_t got, std::size_t expected) {
    return QStringLiteral("the message was cut short: %1 of %2 bytes").arg(got).arg(expected);
}

QString Handle(const QByteArray &message) {
    const tarnpane::Request request = tarnpane::ParseRequest(message);
    if (!request.Good())
        return request.error;
    try {
        tarnpane::clsIEHandle().Lookuy(request.url.toStdString());
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    }
    return QString();
}

} // namespace

int main() {
    // A browser that has gone away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    for (;;) {
        std::uint32_t length = 0;
        std::size_t got = 0;
        const ReadResult header = ReadFully(reinterpret_cast<char *>(&length), sizeof length, got);
        if (header == ReadResult::End)
            return 0;
        if (header == ReadResult::CutShort) {
            Answer(CutShort(got, sizeof length));
            return 1;
        }
        if (length == 0) {
            if (!Answer(QStringLiteral("the message is empty")))
                return 1;
            continue;
        }
        if (length > tarnpane::kMaxMessageBytes) {
            if (!Answer(QStringLiteral("the message of %1 bytes is longer than the %2 allowed")
                            .arg(length)
                            .arg(tarnpane::kMaxMessageBytes)))
                return 1;
            if (!Skip(length))
                return 1;
            continue;
        }
        QByteArray message(qsizetype(length), Qt::Uninitialized);
        if (ReadFully(message.data(), length, got) != ReadResult::Whole) {
            Answer(CutShort(got, length));
            return 1;
        }
        if (!Answer(Handle(message)))
            return 1;
    }
}
