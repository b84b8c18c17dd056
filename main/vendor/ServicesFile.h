#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The services file: one menu entry per line, caption and target separated by a tab,
// further fields ignored. Lines end in CR LF, or in LF when the text holds no CR LF.
// Reading stops at the first line that is empty or holds only blanks.
struct ServiceEntry {
    QString caption; // "&" marks the access key
    QString target;  // opened as it stands
};

struct ServicesList {
    bool readable = false;         // false: the file could not be read
    bool stoppedAtBadLine = false; // a line without a tab ended the reading
    QList<ServiceEntry> entries;   // the entries before the end (or the bad line)
};

namespace ServicesFile {
constexpr const char *FileName = "services.txt";
constexpr const char *RequestPath = "/services/services.txt";

ServicesList Parse(const QByteArray &text);
ServicesList Read(const QString &path);
} // namespace ServicesFile
