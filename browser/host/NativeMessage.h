#pragma once

// The browsers' native-messaging protocol as tarnpane-host speaks it: each message is a
// 32-bit length in the machine's byte order followed by that many bytes of UTF-8 JSON.
// The one request is {"url": "..."} with an http or https address; the answer is
// {"ok": true} or {"ok": false, "error": "..."}.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarnpane {

// Longest request read into memory; a longer one is refused and skipped unread.
inline constexpr std::uint32_t kMaxMessageBytes = 64 * 1024;
// Longest address accepted, in characters.
inline constexpr qsizetype kMaxUrlCharacters = 2048;

struct Request {
    QString url;   // the address when the request is good
    QString error; // why it was refused, else empty
    bool Good() const { return error.isEmpty(); }
};

// Reads {"url": "..."} and checks the address: only that member, a string, http:// or
// https:// (any letter case) with a host after it, at most kMaxUrlCharacters
// characters, no control characters.
Request ParseRequest(const QByteArray &message);

// The message for an answer, length prefix included.
QByteArray AnswerFrame(const QString &error);

} // namespace tarnpane
