#pragma once

#include "main/status/BugReport.h"

#include <QDialog>

class QLabel;

// The small window shown, modal, while a bug report goes to the vendor web server.
// The user cannot close it: it closes itself when the report ends.
class frmBug final : public QDialog {
    Q_OBJECT
public:
    frmBug(platform::Prompter &prompter, const QString &vendorHost, QWidget *owner,
           int answerLimitMs = BugReport::DefaultAnswerLimitMs);

    // Path and query of the report request; set before Run().
    QString querystring;

    // Connects and shows the window modal until the report has ended.
    void Run();

    BugReport &Report() { return m_report; }
    QLabel *const Label1;

    // The whole report as the general error handler asks for it: builds the path,
    // shows the window over owner and returns when it has closed.
    static void SendReport(QWidget *owner, platform::Prompter &prompter, const QString &vendorHost,
                           const ProgramError &error, const QString &procName, const QString &extraInfo,
                           int answerLimitMs = BugReport::DefaultAnswerLimitMs);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    BugReport m_report;
};
