/*
 * Shows the user an unexpected failure and, on consent, hands it to the sender. MessageText builds
 * the text for both paths: a plain message when no sender was given, a Yes/No question otherwise.
 * The sender runs last and gets the failure's own values, not the message text.
 */
#include "main/status/ReportingErrorHandler.h"

#include <QStringList>

using platform::Prompter;

ReportingErrorHandler::ReportingErrorHandler(Prompter &prompter, ReportSender sendReport)
    : m_prompter(prompter), m_sendReport(std::move(sendReport)) {}

QString ReportingErrorHandler::MessageText(const ProgramError &error, const QString &procName,
                                           bool withOffer) {
    // The empty string makes a blank line: the text has five lines, or seven with the offer.
    QStringList lines = {
        QStringLiteral(
            "A fatal program error has occurred. The program cannot continue with the current operation."),
        QString(),
        QStringLiteral("Error number: ") + QString::number(error.number),
        QStringLiteral("Description: ") + error.description,
        QStringLiteral("Procedure name: ") + procName,
    };
    if (withOffer)
        lines << QString()
              << QStringLiteral(
                     "Tarnlook can report this error message, which will be sent to our product team. "
                     "Would you like to do this?");
    return lines.join(QStringLiteral("\r\n"));
}

void ReportingErrorHandler::GeneralError(const ProgramError &TheError, const QString &ProcName,
                                         const QString &ExtraInfo) {
    // A procedure that reached its handler after finishing normally passes number 0.
    if (TheError.number == 0)
        return;
    if (!m_sendReport) {
        m_prompter.Tell(MessageText(TheError, ProcName, false), Prompter::Icon::Critical, Title());
        return;
    }
    const auto answer = m_prompter.Ask(MessageText(TheError, ProcName), Prompter::Icon::Critical,
                                       Prompter::Buttons::YesNo, Prompter::Answer::Yes, Title());
    if (answer != Prompter::Answer::Yes)
        return;
    // The thanks are for agreeing: they appear before the sender runs and say nothing about
    // whether the report arrives.
    m_prompter.Tell(QStringLiteral("Thank you!"), Prompter::Icon::Information);
    m_sendReport(TheError, ProcName, ExtraInfo);
}
