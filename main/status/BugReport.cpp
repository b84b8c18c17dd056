/*
 * Sends one failure report as a GET request and turns whatever follows into a single end. Send
 * starts the time limit and the connection; the connected event writes the request, and then data,
 * a close, an error or the timer ends the report. The handlers that end it act only while
 * m_outcome is Running, so the earliest event wins and later ones do nothing.
 */
#include "main/status/BugReport.h"

#include "main/status/EscapeQueryValue.h"
#include "main/vendor/HttpRequest.h"
#include "main/common/ServerSettings.h"

#include <QEventLoop>

BugReport::BugReport(platform::Prompter &prompter, QString vendorHost, int answerLimitMs, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_vendorHost(std::move(vendorHost)) {
    m_answerLimit.setSingleShot(true);
    m_answerLimit.setTimerType(Qt::PreciseTimer);
    m_answerLimit.setInterval(answerLimitMs);
    connect(&m_answerLimit, &QTimer::timeout, this, &BugReport::answerLimitReached);
    connect(&sckbugs, &platform::Winsock::Connected, this, &BugReport::sckbugs_Connect);
    connect(&sckbugs, &platform::Winsock::DataArrival, this, &BugReport::sckbugs_DataArrival);
    connect(&sckbugs, &platform::Winsock::Closed, this, &BugReport::sckbugs_Close);
    connect(&sckbugs, &platform::Winsock::Error, this, &BugReport::sckbugs_Error);
}

// The number goes in unescaped, since its text holds only digits and perhaps a minus sign. Number
// 13 with description "Type mismatch" gives "number=13&description=Type%20mismatch".
QString BugReport::ReportPath(const ProgramError &error, const QString &procName, const QString &extraInfo) {
    return QStringLiteral("/tarnlook/feedback.php?type=program&number=") + QString::number(error.number) +
           QStringLiteral("&description=") + EscapeQueryValue(error.description) +
           QStringLiteral("&procname=") + EscapeQueryValue(procName) + QStringLiteral("&version=") +
           EscapeQueryValue(VersionText()) + QStringLiteral("&extrainfo=") + EscapeQueryValue(extraInfo);
}

QString BugReport::VersionText() {
    return QStringLiteral(TARNLOOK_VERSION);
}

QString BugReport::FailureText() {
    return QStringLiteral(
        "The connection with the server could not be made. The bug report will not be sent.");
}

void BugReport::Send(const QString &querystring) {
    m_querystring = querystring;
    // Running is set and the timer started before Connect: a connection that fails at once goes
    // through fail(), which ignores any other state and stops the timer.
    m_outcome = Outcome::Running;
    m_answerLimit.start();
    sckbugs.Connect(m_vendorHost, ServerSettings::HttpPort);
}

void BugReport::SendAndWait(const QString &querystring) {
    QEventLoop loop;
    connect(this, &BugReport::Finished, &loop, &QEventLoop::quit);
    // A quit() before exec() has no effect, so a report that ended inside Send must skip the loop,
    // or it would wait for a signal already gone.
    Send(querystring);
    if (!IsFinished())
        loop.exec();
}

QByteArray BugReport::Request() const {
    return HttpRequest::Get(m_querystring, m_vendorHost);
}

void BugReport::sckbugs_Connect() {
    sckbugs.SendData(Request());
}

void BugReport::sckbugs_DataArrival(qint64) {
    if (m_outcome != Outcome::Running)
        return;
    // Any reply, an error page included, means the report arrived; it is not read.
    m_answerLimit.stop();
    sckbugs.Close();
    m_outcome = Outcome::Answered;
    emit Finished();
}

void BugReport::sckbugs_Close() {
    // Closed before a single byte of reply: the report cannot have been taken.
    fail();
}

void BugReport::sckbugs_Error(int, const QString &) {
    fail();
}

void BugReport::answerLimitReached() {
    fail();
}

void BugReport::fail() {
    if (m_outcome != Outcome::Running)
        return;
    m_answerLimit.stop();
    sckbugs.Close();
    // Settled before the message: its modal loop must not let a late event end us twice.
    m_outcome = Outcome::Failed;
    // IsFinished() is already true while the message is up; Finished goes out once Tell returns.
    m_prompter.Tell(FailureText(), platform::Prompter::Icon::Critical);
    emit Finished();
}
