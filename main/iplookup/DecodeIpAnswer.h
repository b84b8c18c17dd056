#pragma once

#include <QByteArray>
#include <QString>

// Answers are kept as the bytes the servers sent. For display they are read as
// UTF-8 when they are valid UTF-8, else as Windows-1252, the code page most
// non-UTF-8 WHOIS output was written in.
QString DecodeIpAnswerForDisplay(const QByteArray &bytes);
