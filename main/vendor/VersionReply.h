#pragma once

#include <QByteArray>
#include <optional>

// The vendor web server's version reply, taken whole (status line, header and body
// as received). It is complete when its second-to-last byte is 255; the revision is
// the three characters that end two characters before the end, ahead of one
// separator, the byte 255 and one last character ("231\n\xff\n").
namespace VersionReplyForm {
constexpr const char *RequestPath = "/tarnlook/version";
// More than a version reply can need; a reply growing past it is dropped.
constexpr qsizetype MaxSize = 64 * 1024;

bool IsComplete(const QByteArray &reply);
// None for a complete reply shorter than six characters, which carries no revision.
std::optional<int> Revision(const QByteArray &reply);
} // namespace VersionReplyForm

// The running program's revision, the third number of its version.
int ProgramRevision();
