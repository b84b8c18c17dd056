#pragma once

#include <QString>

// The two captions a search button switches between while its search runs.
namespace SearchCaptions {
inline const QString Search = QStringLiteral("&Search");
inline const QString Stop = QStringLiteral("&Stop");
} // namespace SearchCaptions
