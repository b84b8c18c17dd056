#pragma once

#include <QString>
#include <QTime>

class QLabel;

// A lookup page's progress line: which server the running lookup asks and since when
// ("Asking whois.example since 14:02:07"). The time starts over whenever the lookup
// moves on to another server; the line is empty while no lookup runs.
class AskingLine {
public:
    explicit AskingLine(QLabel *label) : m_label(label) {}

    // server: the one asked now; ignored while nothing runs.
    void Show(bool running, const QString &server);

private:
    QLabel *m_label; // may be null: the page shows no progress
    QString m_server;
    QTime m_since;
};
