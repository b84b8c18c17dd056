#pragma once

#include "main/status/GeneralError.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The registrar file: one registrar per line, name, web address (without scheme) and
// yearly price separated by tabs, further fields ignored; lines end in CR LF and
// reading stops at the first line that is empty or holds only blanks.
struct RegistrarRow {
    QString name;
    QString address;
    QString price;
};

struct RegistrarList {
    QList<RegistrarRow> rows; // the rows read before the end or the first bad line
    ProgramError error;       // why reading stopped early; number 0 when the file was read whole
};

namespace RegistrarFile {
constexpr const char *FileName = "registrars2.tlx";

RegistrarList Parse(const QByteArray &text);
RegistrarList Read(const QString &path);
// "http://" + the address + "/", as a double click opens it.
QString SiteAddress(const QString &address);
} // namespace RegistrarFile
