#include "main/vendor/VersionReply.h"

#include "main/vendor/ReplyReader.h"

#include <limits>

namespace VersionReplyForm {

bool IsComplete(const QByteArray &reply) {
    return reply.size() >= 2 && quint8(reply.at(reply.size() - 2)) == 255;
}

std::optional<int> Revision(const QByteArray &reply) {
    if (reply.size() < 6)
        return std::nullopt;
    // Characters L-5, L-4 and L-3 of a reply of length L, counted from 1.
    const qint64 value = LeadingNumber(reply.mid(reply.size() - 6, 3));
    return int(qMin<qint64>(value, std::numeric_limits<qint16>::max()));
}

} // namespace VersionReplyForm

int ProgramRevision() {
    return TARNLOOK_REVISION;
}
