/*
 * Writes a label's progress text, keeping the start time across repeated calls for one server.
 */
#include "main/common/AskingLine.h"

#include <QLabel>

void AskingLine::Show(bool running, const QString &server) {
    if (!m_label)
        return;
    if (!running) {
        m_server.clear();
        m_label->clear();
        return;
    }
    // After a stop the label is empty, so the same server gets a new time.
    if (server != m_server || m_label->text().isEmpty()) {
        m_server = server;
        m_since = QTime::currentTime();
    }
    m_label->setText(
        QStringLiteral("Asking %1 since %2").arg(m_server, m_since.toString(QStringLiteral("HH:mm:ss"))));
}
