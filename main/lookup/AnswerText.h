#pragma once

#include <QByteArray>
#include <QString>

// WHOIS answers (RFC 3912) are kept as the bytes the servers sent; these helpers are
// the only places that change their line ends or turn them into display text.

// The lookups' line-end rule for each received piece: every LF becomes CR LF, so a
// CR LF pair becomes CR CR LF. It works byte by byte, so a piece boundary never
// changes the result.
QByteArray ExpandLineFeeds(const QByteArray &piece);

// The line ends a result box holds (CR LF, and the CR CR LF that ExpandLineFeeds
// makes of a CR LF) as one "\n" each; other bytes are kept.
QByteArray NewlinesFromBoxLineEnds(const QByteArray &text);

// Answer bytes as text for a window or a terminal: UTF-8 when the bytes are valid
// UTF-8, else Windows-1252 (the code page most Latin-script servers still send).
QString DecodeAnswerForDisplay(const QByteArray &bytes);

// What a result box shows for the bytes it holds: line ends as "\n", then decoded.
QString ResultBoxText(const QByteArray &box);

// The most of an answer a result box shows: 1 MiB of its bytes. A larger answer is
// cut there (never inside a character or a line end) and a note before it says so.
inline constexpr qsizetype ResultBoxShownLimit = 1024 * 1024;

// The bytes of a box that are shown: all of them, or the cut first part.
QByteArray ResultBoxShownBytes(const QByteArray &box, qsizetype limit = ResultBoxShownLimit);

// The note shown above an answer that was cut.
QString ResultBoxCutNote(qsizetype shownBytes);

// What a result box shows for the bytes it holds, with the note when they were cut.
QString ResultBoxShownText(const QByteArray &box, qsizetype limit = ResultBoxShownLimit);
