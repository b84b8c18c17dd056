#pragma once

#include "main/common/HostName.h"

#include <QString>
#include <QStringList>

// International domain names (bücher.de, 例え.jp) go on the query line in their ASCII
// form (IDNA 2008 with the UTS #46 mapping, non-transitional: "ß" stays a letter of
// its own and becomes an xn-- label). Every lookup path asks this before it connects;
// the list and the answer keep the name as the user wrote it.

struct QueryName {
    NameCheck check;     // why the name cannot be sent (None: it can)
    QString ascii;       // the name as it goes on the query line
    QStringList notices; // what the status log should say about it (mixed scripts)

    bool Ok() const { return check.Ok(); }
};

// Checks a domain name and gives its ASCII form. A name of ASCII letters is sent as
// written (an xn-- label in it must be valid); any other is mapped (case folding,
// full-width letters, the ideographic full stop) and converted label by label.
QueryName ToQueryName(const QString &name);

// The name with the full stops UTS #46 maps to "." (ideographic, full-width,
// half-width) written as ".", so that labels and extensions split as typed.
QString WithAsciiFullStops(const QString &name);

// The status log's line for a name whose ASCII form differs from the written one,
// or empty.
QString AsciiFormLogLine(const QString &written, const QueryName &name);
// The status log's line for a name with no ASCII form.
QString NoAsciiFormLogLine(const QString &written, const NameCheck &check);
