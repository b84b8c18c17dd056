#pragma once

#include "main/vendor/LengthFetch.h"

#include <QObject>
#include <QString>

#include <functional>

// Replaces the services file with the vendor web server's copy, once per run, and
// has the menu rebuilt from it. There is no retry and no version check: any whole
// 200 reply with a body replaces the file.
class ServicesDownload final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Replaced, WriteFailed, NoBody, Refused, Unreachable };

    ServicesDownload(const QString &host, QString targetPath, std::function<void()> loadServicesMenu,
                     QObject *parent = nullptr);

    void Start() { sckServiceFiles.Connect(); }
    Outcome Result() const { return m_outcome; }
    QString WriteError() const { return m_writeError; }

signals:
    void Finished(ServicesDownload::Outcome outcome);

private:
    void sckServiceFiles_Close(const QByteArray &reply);
    void finish(Outcome outcome);

    LengthFetch sckServiceFiles;
    QString m_targetPath;
    std::function<void()> m_loadServicesMenu;
    Outcome m_outcome = Outcome::Running;
    QString m_writeError;
};
