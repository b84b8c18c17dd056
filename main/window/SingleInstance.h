#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Tells whether another copy of the program runs for this user: each copy holds a
// per-user lock file for its whole run, and a copy that cannot take it is not alone.
// The copy that holds the lock also listens on a per-user local socket beside it, so
// a later start can hand it its command line (a search file, an address to look up)
// instead of opening a second window.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // The most a handed-over command line may be, in bytes of UTF-8.
    static constexpr qint32 MaxCommandLineBytes = 64 * 1024;

    explicit SingleInstance(const QString &name, const QString &folder = QString(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    bool OtherCopyRuns() const { return !m_owned; }
    // Whether this copy takes command lines from later starts.
    bool Listening() const;

    // Gives the command line to the copy that runs; true once that copy has taken it.
    // False when none answers within timeoutMs (it may be stuck or too old to listen).
    bool HandOver(const QString &commandLine, int timeoutMs = 5000) const;

signals:
    // A later start handed over its command line.
    void CommandLineReceived(const QString &commandLine);

private:
    void readFrom(QLocalSocket *socket);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_socketPath;
    bool m_owned = false;
};
