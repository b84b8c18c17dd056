/*
 * Sends one GET over a Winsock and gathers the reply until IpReportReply can read the address
 * line. Start sets the outcome to Running; the data, close and error handlers do nothing in
 * another state, and finish leaves Running before it emits Finished, so one fetch reports its end
 * at most once.
 */
#include "finder/IpReportFetch.h"

#include "finder/IpReportReply.h"
#include "main/vendor/HttpRequest.h"

IpReportFetch::IpReportFetch(QObject *parent) : QObject(parent) {
    connect(&wsRemoteIP, &platform::Winsock::Connected, this, &IpReportFetch::wsRemoteIP_Connect);
    connect(&wsRemoteIP, &platform::Winsock::DataArrival, this, &IpReportFetch::wsRemoteIP_DataArrival);
    connect(&wsRemoteIP, &platform::Winsock::Closed, this, &IpReportFetch::wsRemoteIP_Close);
    connect(&wsRemoteIP, &platform::Winsock::Error, this, &IpReportFetch::wsRemoteIP_Error);
}

void IpReportFetch::Start(const QString &host) {
    wsRemoteIP.Close();
    m_host = host;
    m_reply.clear();
    m_address.clear();
    m_errorNumber = 0;
    m_errorDescription.clear();
    // Must be set before Connect: an error raised inside that call would otherwise be dropped by
    // the Running check. Finished can therefore be emitted before Start returns.
    m_outcome = Outcome::Running;
    m_connecting = true;
    wsRemoteIP.Connect(host, m_port);
    m_connecting = false;
}

// Ends a running fetch without emitting Finished; an outcome already reached is kept.
void IpReportFetch::Stop() {
    wsRemoteIP.Close();
    if (m_outcome == Outcome::Running)
        m_outcome = Outcome::Idle;
}

void IpReportFetch::wsRemoteIP_Connect() {
    m_reply.clear();
    wsRemoteIP.SendData(HttpRequest::Get(QString::fromLatin1(IpReportReply::Path), m_host));
}

void IpReportFetch::wsRemoteIP_DataArrival(qint64) {
    if (m_outcome != Outcome::Running)
        return;
    m_reply.append(wsRemoteIP.GetData());
    // The whole reply so far is read again on each arrival, so a line split between two arrivals
    // is still found.
    const IpReportReply::Reading reading = IpReportReply::Read(m_reply);
    if (reading.state != IpReportReply::Reading::State::Read)
        return; // wait for more, or for the server's close
    wsRemoteIP.Close();
    m_address = reading.address;
    finish(Outcome::Read);
}

void IpReportFetch::wsRemoteIP_Close() {
    if (m_outcome != Outcome::Running)
        return;
    wsRemoteIP.Close();
    finish(Outcome::NoAddressLine);
}

void IpReportFetch::wsRemoteIP_Error(int number, const QString &description) {
    if (m_outcome != Outcome::Running)
        return;
    wsRemoteIP.Close();
    m_errorNumber = number;
    m_errorDescription = description;
    // A name that does not resolve, or a refusal inside the Connect call itself, is a
    // connect call that failed at once; anything later is a failed connection.
    const bool atOnce = m_connecting || number == platform::Winsock::sckHostNotFound;
    finish(atOnce ? Outcome::CannotConnect : Outcome::Failed);
}

void IpReportFetch::finish(Outcome outcome) {
    m_outcome = outcome;
    emit Finished();
}
