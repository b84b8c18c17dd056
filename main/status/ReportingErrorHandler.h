#pragma once

#include "main/status/GeneralError.h"
#include "platform/Prompter.h"

#include <QString>

#include <functional>

// The general error handler: tells the user that the current operation cannot go
// on and, when they agree, has the failure reported to the vendor.
class ReportingErrorHandler final : public GeneralErrorHandler {
public:
    // Sends the report and returns when it has ended (the window shows its report
    // window meanwhile).
    using ReportSender =
        std::function<void(const ProgramError &error, const QString &procName, const QString &extraInfo)>;

    // Without a sender no report can go out: the message then only tells, with an OK
    // button, and offers nothing.
    ReportingErrorHandler(platform::Prompter &prompter, ReportSender sendReport);

    void GeneralError(const ProgramError &TheError, const QString &ProcName,
                      const QString &ExtraInfo) override;

    static QString Title() { return QStringLiteral("General Program Error"); }
    // The message's lines joined by CR LF; withOffer adds the question about the report.
    static QString MessageText(const ProgramError &error, const QString &procName, bool withOffer = true);

private:
    platform::Prompter &m_prompter;
    ReportSender m_sendReport;
};
