#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Writes keys of an ini file the way the profile-string calls of other systems do:
// an existing file keeps its other sections, keys and order; a key already present
// gets its new value in place, a new one goes at the end of its section.
//
// Every character is kept. The file is UTF-8 and says so with a byte-order mark. In a
// value, a backslash, line breaks and other control characters, and blanks at either
// end are written as escapes (\\, \n, \r, \xHH) that ReadSection undoes; anything else
// is written as it is. Lines of an older file that are not UTF-8 are read as Latin-1,
// so they keep their characters when the file is written again.
class IniFile {
public:
    using Values = QList<QPair<QString, QString>>;

    explicit IniFile(QString path) : m_path(std::move(path)) {}

    // Writes the values of one section in one go. Returns false, with the reason in
    // error, when the file could not be written, and also when an existing file could
    // not be read (it is never written over then); the old file stays as it was.
    bool WriteSection(const QString &section, const Values &values, QString *error = nullptr) const;

    // The keys of a section and their values with the escapes undone, in file order;
    // empty when the file or the section is missing or cannot be read.
    Values ReadSection(const QString &section) const;

    static QString EscapeValue(const QString &value);
    static QString UnescapeValue(const QString &text);

private:
    QString m_path;
};
