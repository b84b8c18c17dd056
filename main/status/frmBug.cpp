/*
 * Shows a small modal window for as long as a BugReport runs. SendReport builds the path, sets it
 * on a window of its own and calls Run; the report's Finished signal then ends the dialog and lets
 * Run return. While the report is still running, closeEvent and reject turn down requests to
 * close.
 */
#include "main/status/frmBug.h"

#include "main/common/Twips.h"

#include <QCloseEvent>
#include <QLabel>

frmBug::frmBug(platform::Prompter &prompter, const QString &vendorHost, QWidget *owner, int answerLimitMs)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Label1(new QLabel(this)),
      m_report(prompter, vendorHost, answerLimitMs) {
    setWindowTitle(QStringLiteral("Bug Report"));
    setFixedSize(Twips::ToPixelsX(1890), Twips::ToPixelsY(510));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Sending bug report..."));
    Label1->setGeometry(Twips::ToPixels(120, 120, 1575, 255));
    connect(&m_report, &BugReport::Finished, this, [this] { done(QDialog::Accepted); });
}

void frmBug::Run() {
    m_report.Send(querystring);
    // A connection that fails at once has already led to done() by now; exec() would then show a
    // window that no later signal closes.
    if (!m_report.IsFinished())
        exec();
}

void frmBug::SendReport(QWidget *owner, platform::Prompter &prompter, const QString &vendorHost,
                        const ProgramError &error, const QString &procName, const QString &extraInfo,
                        int answerLimitMs) {
    frmBug window(prompter, vendorHost, owner, answerLimitMs);
    window.querystring = BugReport::ReportPath(error, procName, extraInfo);
    window.Run();
}

// The close box is absent, but the window manager or Alt+F4 may still ask.
void frmBug::closeEvent(QCloseEvent *event) {
    if (m_report.IsFinished())
        event->accept();
    else
        event->ignore();
}

// Escape must not close it either.
void frmBug::reject() {
    if (m_report.IsFinished())
        QDialog::reject();
}
