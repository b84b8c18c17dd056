#pragma once

#include "main/vendor/SignedDownload.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Replaces the services file with the vendor web server's copy, once per run, and
// has the menu rebuilt from it. There is no retry and no version check: a signed copy
// that reads cleanly replaces the file; anything else leaves it and Problem() says why.
class ServicesDownload final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Replaced, WriteFailed, NotAServicesFile, Unsigned, Refused, Unreachable };

    ServicesDownload(const QString &host, QString targetPath, std::function<void()> loadServicesMenu,
                     std::optional<QByteArray> key, QObject *parent = nullptr);

    void Start();
    Outcome Result() const { return m_outcome; }
    QString WriteError() const { return m_writeError; }
    QString Problem() const { return m_problem; }

signals:
    void Finished(ServicesDownload::Outcome outcome);

private:
    void sckServiceFiles_Close(const QByteArray &body);
    void finish(Outcome outcome, const QString &problem = QString());

    SignedDownload sckServiceFiles;
    QString m_targetPath;
    std::function<void()> m_loadServicesMenu;
    Outcome m_outcome = Outcome::Running;
    QString m_writeError;
    QString m_problem;
};
