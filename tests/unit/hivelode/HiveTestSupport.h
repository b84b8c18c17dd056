#pragma once

#include "registry/Hivelode.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// A temporary HIVELODE_HOME for one test function, and the bytes of its hive files.
class TemporaryHiveHome {
public:
    TemporaryHiveHome() { qputenv("HIVELODE_HOME", m_dir.path().toLocal8Bit()); }
    ~TemporaryHiveHome() { qunsetenv("HIVELODE_HOME"); }

    QString Path() const { return m_dir.path(); }
    QString HiveFile(const char *root) const { return m_dir.filePath(QString::fromLatin1(root) + ".reg"); }

    QByteArray Read(const char *root) const {
        QFile file(HiveFile(root));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const char *root) const { return QFile::exists(HiveFile(root)); }
    void Write(const char *root, const QByteArray &text) const {
        QFile file(HiveFile(root));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
    }
    // Files other than hives and their lock files (a temporary file left behind).
    QStringList StrayFiles() const {
        QStringList stray;
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            if (!name.endsWith(".reg") && !name.endsWith(".reg.lock"))
                stray << name;
        return stray;
    }

private:
    QTemporaryDir m_dir;
};

// A user who may not write what root created: as root, the effective user and group
// become nobody until the end of the scope; as another user, nothing changes and the
// test makes the files read-only instead.
class UnprivilegedScope {
public:
    static constexpr uid_t kNobody = 65534;
    static bool RunningAsRoot() { return geteuid() == 0; }

    UnprivilegedScope() {
        if (!RunningAsRoot() || setegid(kNobody) != 0)
            return;
        if (seteuid(kNobody) != 0) {
            if (setegid(0) != 0)
                qFatal("could not return to the root group");
            return;
        }
        m_switched = true;
    }
    ~UnprivilegedScope() {
        if (m_switched) {
            if (seteuid(0) != 0 || setegid(0) != 0)
                qFatal("could not return to the root user");
        }
    }
    bool Switched() const { return m_switched; }

private:
    bool m_switched = false;
};

namespace hivelode {
// How QCOMPARE shows a Variant that differs.
inline char *toString(const Variant &value) {
    switch (value.Type()) {
    case Variant::VarType::Empty:
        return qstrdup("Empty");
    case Variant::VarType::Long:
        return qstrdup(QByteArray("Long ").append(QByteArray::number(value.Long())).constData());
    case Variant::VarType::Double:
        return qstrdup(QByteArray("Double ").append(QByteArray::number(value.Double(), 'g', 17)).constData());
    case Variant::VarType::Boolean:
        return qstrdup(value.Boolean() ? "True" : "False");
    case Variant::VarType::String:
        return QTest::toString(QByteArray(value.String().data(), qsizetype(value.String().size())));
    }
    return qstrdup("?");
}
} // namespace hivelode
