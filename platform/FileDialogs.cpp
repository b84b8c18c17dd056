/*
 * Answers are used up in order, and each request is recorded even when cancelled.
 */
#include "platform/FileDialogs.h"

namespace platform {

std::optional<QString> ScriptedFileDialogs::Show(const Request &request) {
    m_requests.append(request);
    if (m_script.isEmpty())
        return std::nullopt;
    return m_script.takeFirst();
}

} // namespace platform
