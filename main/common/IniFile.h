#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Writes keys of an ini file the way the profile-string calls of other systems do:
// an existing file keeps its other sections, keys and order; a key already present
// gets its new value in place, a new one goes at the end of its section.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    // Writes the values of one section in one go. Returns false when the file could
    // not be written; the old file then stays as it was.
    bool WriteSection(const QString &section, const QList<QPair<QString, QString>> &values) const;

private:
    QString m_path;
};
