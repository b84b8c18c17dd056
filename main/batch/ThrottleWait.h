#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

// The wait a server's refusal names before it takes queries again: "will be
// replenished in 0.141 seconds", "try again in 5 seconds", "wait 2 minutes". Read
// from the start of the answer, where refusals say it; none when no wait is named.
std::optional<std::chrono::milliseconds> NamedWait(const QByteArray &answerStart);

