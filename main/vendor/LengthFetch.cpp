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
    m_done = false;
    m_socket.Connect(m_host, ServerSettings::HttpPort);
}

void LengthFetch::onConnected() {
    m_reply.clear();
    m_reader.Reset();
    m_done = false;
    m_socket.SendData(HttpRequest::Get(m_path, m_host));
    emit Connected();
}

void LengthFetch::onDataArrival(qint64) {
    if (m_done)
        return;
    m_reply += m_socket.GetData();
    if (m_reply.size() > MaxReplySize) {
        m_done = true;
        m_socket.Close();
        emit ReplyRefused();
        return;
    }
    switch (m_reader.Advance(m_reply)) {
    case AnnouncedLengthReader::Step::Wait:
        break;
    case AnnouncedLengthReader::Step::Refuse:
        m_done = true;
        m_socket.Close();
        emit ReplyRefused();
        break;
    case AnnouncedLengthReader::Step::Complete:
        complete();
        break;
    }
}

void LengthFetch::onClosed() {
    if (!m_done)
        complete();
}

void LengthFetch::complete() {
    m_done = true;
    m_socket.Close();
    emit ReplyComplete(m_reply);
}
