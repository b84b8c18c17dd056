#pragma once

#include "main/common/ServerSettings.h"
#include "platform/Winsock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The IP report fetch: one GET of the IP report page from the vendor web server over
// a fresh connection, read as soon as the reply holds the header's end and a whole
// "IP-Address:" line. A reply that has neither when the server closes ends without an
// address. Used by the finder window and by "tarnlook-cli myip".
class IpReportFetch final : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Idle,
        Running,
        Read,          // the line was read; Address() holds a valid address or is empty
        NoAddressLine, // the server closed before the reply held the line
        CannotConnect, // the connection could not even be started (name not resolved)
        Failed,        // the connection failed later (refused, reset, timed out)
    };

    explicit IpReportFetch(QObject *parent = nullptr);

    // Tests reach a fake server on another port than 80 through this.
    void SetPort(quint16 port) { m_port = port; }

    // Starts a new fetch from an empty reply; a running one is dropped.
    void Start(const QString &host);
    void Stop();

    Outcome Result() const { return m_outcome; }
    bool IsRunning() const { return m_outcome == Outcome::Running; }
    QString Address() const { return m_address; }
    QString Host() const { return m_host; }
    int ErrorNumber() const { return m_errorNumber; }
    QString ErrorDescription() const { return m_errorDescription; }
    QByteArray RemoteIPReply() const { return m_reply; }

signals:
    void Finished();

private:
    void wsRemoteIP_Connect();
    void wsRemoteIP_DataArrival(qint64 bytesTotal);
    void wsRemoteIP_Close();
    void wsRemoteIP_Error(int number, const QString &description);
    void finish(Outcome outcome);

    platform::Winsock wsRemoteIP;
    QByteArray m_reply;
    QString m_host;
    QString m_address;
    quint16 m_port = ServerSettings::HttpPort;
    Outcome m_outcome = Outcome::Idle;
    bool m_connecting = false; // inside the Connect call
    int m_errorNumber = 0;
    QString m_errorDescription;
};
