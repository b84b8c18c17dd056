#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// A folder holding a stand-in "tarnlook": a shell script that writes, for each start,
// one record file with its $0 and each argument ending in a NUL, and one with what it
// was started with (standard input and output, its session). Records are written to a
// temporary name and renamed, so a record that exists is whole.
class StandInTarnlook {
public:
    explicit StandInTarnlook(const QString &subfolder = QString()) {
        m_folder = subfolder.isEmpty() ? m_dir.path() : m_dir.filePath(subfolder);
        QDir().mkpath(m_folder);
        QDir().mkpath(RecordFolder());
        const QByteArray records = RecordFolder().toLocal8Bit();
        const QByteArray script =
            "#!/bin/sh\n"
            "out='" +
            records +
            "'/$$\n"
            "{ printf '%s\\0' \"$0\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.tmp\"\n"
            "how=\"stdin=$(readlink /proc/$$/fd/0)\nstdout=$(readlink /proc/$$/fd/1)\n\"\n"
            "how=\"${how}session=$(cut -d' ' -f6 /proc/$$/stat)\nfds=$(ls /proc/$$/fd | tr '\\n' ' ')\n\"\n"
            "printf '%s' \"$how\" > \"$out.how\"\n"
            "mv \"$out.tmp\" \"$out.args\"\n";
        QFile file(ProgramPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
            qFatal("cannot write the stand-in program");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Folder() const { return m_folder; }
    QString ProgramPath() const { return m_folder + QStringLiteral("/tarnlook"); }
    QString RecordFolder() const { return m_dir.filePath(QStringLiteral("records")); }

    QStringList Records() const {
        return QDir(RecordFolder()).entryList({QStringLiteral("*.args")}, QDir::Files, QDir::Name);
    }

    // Waits for the first start's record: $0 first, then the arguments. Empty when
    // nothing was started within the time.
    QByteArrayList WaitForStart(int milliseconds = 5000) const {
        QDeadlineTimer deadline(milliseconds);
        while (Records().isEmpty() && !deadline.hasExpired())
            QThread::msleep(10);
        if (Records().isEmpty())
            return {};
        QByteArrayList fields = Read(Records().first()).split('\0');
        fields.removeLast(); // after the last NUL
        return fields;
    }

    // What the first start was started with: "stdin=...", "stdout=...", "session=...",
    // "fds=" and its open descriptors, each followed by a blank.
    QByteArray How() const {
        if (Records().isEmpty())
            return {};
        QString name = Records().first();
        name.chop(5);
        return Read(name + QStringLiteral(".how"));
    }

private:
    QByteArray Read(const QString &name) const {
        QFile file(RecordFolder() + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_folder;
};
