/*
 * Runs one request over one socket. Connect() clears the state, onConnected() sends the GET, and
 * each arrival is added to m_reply and judged by m_reader until refuse() or complete() ends the
 * fetch. m_done keeps those two to one call per connection.
 */
#include "main/vendor/LengthFetch.h"

#include "main/common/ServerSettings.h"
#include "main/vendor/HttpRequest.h"

LengthFetch::LengthFetch(QString path, QString host, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_host(std::move(host)) {
    connect(&m_socket, &platform::Winsock::Connected, this, &LengthFetch::onConnected);
    connect(&m_socket, &platform::Winsock::DataArrival, this, &LengthFetch::onDataArrival);
    connect(&m_socket, &platform::Winsock::Closed, this, &LengthFetch::onClosed);
    connect(&m_socket, &platform::Winsock::Error, this, &LengthFetch::Error);
}

void LengthFetch::Connect() {
    m_reply.clear();
    m_reader.Reset();
    m_problem.clear();
    m_done = false;
    m_socket.Connect(m_host, ServerSettings::HttpPort);
}

void LengthFetch::onConnected() {
    m_reply.clear();
    m_reader.Reset();
    m_problem.clear();
    m_done = false;
    m_socket.SendData(HttpRequest::Get(m_path, m_host));
    emit Connected();
}

void LengthFetch::onDataArrival(qint64) {
    if (m_done)
        return;
    m_reply += m_socket.GetData();
    // The reader remembers offsets into the reply, so it is handed everything received so far, not
    // just the new piece.
    switch (m_reader.Advance(m_reply)) {
    case HttpReplyReader::Step::Wait:
        break;
    case HttpReplyReader::Step::Refuse:
        refuse(m_reader.Problem());
        break;
    case HttpReplyReader::Step::Complete:
        complete();
        break;
    }
}

void LengthFetch::onClosed() {
    if (!m_done)
        refuse(m_reader.ProblemAtClose());
}

void LengthFetch::refuse(const QString &problem) {
    // Set before the socket is closed, so that a Closed or DataArrival signal arriving from then
    // on is ignored.
    m_done = true;
    m_problem = problem;
    m_socket.Close();
    emit ReplyRefused(problem);
}

void LengthFetch::complete() {
    m_done = true;
    m_socket.Close();
    emit ReplyComplete(m_reader.Body(m_reply));
}
