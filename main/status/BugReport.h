#pragma once

#include "main/status/GeneralError.h"
#include "platform/Prompter.h"
#include "platform/Winsock.h"

#include <QObject>
#include <QString>
#include <QTimer>

// One report of a program failure to the vendor web server's feedback page: a single
// GET request on a socket of its own. The first reply data, whatever it says, ends
// the report; a failed connection, a server that closes without a word, or one that
// stays silent past the answer limit ends it with the connection-failure message.
class BugReport final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { NotStarted, Running, Answered, Failed };

    static constexpr int DefaultAnswerLimitMs = 30000;

    // vendorHost is the web server's name (port 80); answerLimitMs bounds the whole
    // exchange from the connection attempt to the first reply data.
    BugReport(platform::Prompter &prompter, QString vendorHost, int answerLimitMs = DefaultAnswerLimitMs,
              QObject *parent = nullptr);

    // "/tarnlook/feedback.php?type=program&number=..." with every text value escaped.
    static QString ReportPath(const ProgramError &error, const QString &procName, const QString &extraInfo);
    // The program's major, minor and revision numbers joined by ".".
    static QString VersionText();
    static QString FailureText();

    // Connects; the request for querystring goes out once the connection is made.
    // Finished() follows when the report ends (from within this call only when the
    // connection fails at once; IsFinished() tells).
    void Send(const QString &querystring);
    // Sends and runs a local event loop until the report has ended, for callers with
    // no window to show meanwhile.
    void SendAndWait(const QString &querystring);

    QByteArray Request() const; // the exact bytes sent on connect
    Outcome Result() const { return m_outcome; }
    bool IsFinished() const { return m_outcome == Outcome::Answered || m_outcome == Outcome::Failed; }

signals:
    void Finished();

private:
    void sckbugs_Connect();
    void sckbugs_DataArrival(qint64 bytesTotal);
    void sckbugs_Close();
    void sckbugs_Error(int number, const QString &description);
    void answerLimitReached();
    void fail();

    platform::Prompter &m_prompter;
    QString m_vendorHost;
    QString m_querystring;
    platform::Winsock sckbugs;
    QTimer m_answerLimit;
    Outcome m_outcome = Outcome::NotStarted;
};
