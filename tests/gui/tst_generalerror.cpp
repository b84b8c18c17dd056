/*
 * Checks what the user is asked and what is reported when a general error is handled. A scripted
 * prompter supplies the answers and records each message, while a lambda stands in for the sender
 * and records what it is given. The path tested is question, answer, thanks and one call of the
 * sender; error number zero stops before the question, and a handler without a sender shows the
 * error with an OK button only.
 */
#include "main/status/ReportingErrorHandler.h"
#include "main/status/frmBug.h"
#include "platform/ScriptedPrompter.h"

#include <QApplication>
#include <QTest>

using platform::Prompter;

namespace {

// Holds copies of the sender's arguments, which arrive as references and are compared only after
// GeneralError() has returned.
struct SentReport {
    ProgramError error;
    QString procName;
    QString extraInfo;
};

// Builds the expected question in full, so a change of wording or line breaks fails the test. The
// extra information is no parameter here: it goes to the sender but is not shown to the user.
QString question(int number, const QString &description, const QString &procName) {
    return QStringLiteral("A fatal program error has occurred. The program cannot continue with the current "
                          "operation.\r\n\r\nError number: ") +
           QString::number(number) + QStringLiteral("\r\nDescription: ") + description +
           QStringLiteral("\r\nProcedure name: ") + procName +
           QStringLiteral("\r\n\r\nTarnlook can report this error message, which will be sent to our product "
                          "team. Would you like to do this?");
}

int reportWindows() {
    int count = 0;
    // allWidgets() also lists hidden widgets, so a report window counts as soon as it is
    // constructed, without being shown.
    for (QWidget *widget : QApplication::allWidgets())
        if (qobject_cast<frmBug *>(widget))
            ++count;
    return count;
}

} // namespace

class TestGeneralError : public QObject {
    Q_OBJECT
private slots:
    void numberZeroShowsNothing();
    void answer_data();
    void answer();
    void withoutSenderOnlyTells();
};

void TestGeneralError::numberZeroShowsNothing() {
    platform::ScriptedPrompter prompter;
    int sent = 0;
    ReportingErrorHandler handler(prompter,
                                  [&](const ProgramError &, const QString &, const QString &) { ++sent; });
    // Zero means no error, even with a description and a procedure name present. No answer is
    // scripted, as no question may come.
    handler.GeneralError({0, QStringLiteral("ignored")}, QStringLiteral("cmdSearch_Click()"), QString());
    QVERIFY(prompter.Messages().isEmpty());
    QCOMPARE(sent, 0);
}

void TestGeneralError::answer_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("procName");
    QTest::addColumn<QString>("extraInfo");
    QTest::addColumn<bool>("sends");
    // The answer travels as an int because the column is declared so; answer() turns it back into
    // the enum.
    QTest::newRow("No sends nothing")
        << int(Prompter::Answer::No) << 91 << "Object variable or With block variable not set"
        << "ListView1_DblClick()"
        << "" << false;
    QTest::newRow("Yes thanks and sends")
        << int(Prompter::Answer::Yes) << 5 << "Invalid procedure call or argument"
        << "Command1_Click()"
        << "Domain to add: shop Extension: .com" << true;
    // The number must keep its sign and all its digits in the question, and the procedure name
    // must appear as given, with no parentheses added.
    QTest::newRow("negative number, name without parentheses")
        << int(Prompter::Answer::Yes) << -2147024809 << "The parameter is incorrect."
        << "frmRegistrars Form_Load"
        << "" << true;
}

void TestGeneralError::answer() {
    QFETCH(int, answer);
    QFETCH(int, number);
    QFETCH(QString, description);
    QFETCH(QString, procName);
    QFETCH(QString, extraInfo);
    QFETCH(bool, sends);

    platform::ScriptedPrompter prompter;
    prompter.Script({Prompter::Answer(answer)});
    QList<SentReport> sent;
    // Stays at -1 if the sender is never called, which tells that case apart from a sender that
    // ran and saw no report window.
    int windowsWhileSending = -1;
    // Like the main window's sender this one makes the report window, but records the
    // report instead of sending it (the real exchange is the end-to-end test's); the
    // count taken meanwhile shows that reportWindows() sees such a window.
    ReportingErrorHandler handler(prompter,
                                  [&](const ProgramError &error, const QString &name, const QString &extra) {
                                      sent.append({error, name, extra});
                                      // Lives until the lambda returns, so the count is 1 inside
                                      // it and 0 again once GeneralError() is done.
                                      frmBug window(prompter, QStringLiteral("localhost"), nullptr);
                                      windowsWhileSending = reportWindows();
                                  });
    handler.GeneralError({number, description}, procName, extraInfo);

    QVERIFY(prompter.Messages().size() >= 1);
    const Prompter::Message &asked = prompter.Messages().at(0);
    QCOMPARE(asked.text, question(number, description, procName));
    QCOMPARE(asked.title, QStringLiteral("General Program Error"));
    QCOMPARE(asked.icon, Prompter::Icon::Critical);
    QCOMPARE(asked.buttons, Prompter::Buttons::YesNo);

    // After No the question stays the only message: no thanks, no report and no report window.
    if (!sends) {
        QCOMPARE(prompter.Messages().size(), 1);
        QVERIFY(sent.isEmpty());
        QCOMPARE(windowsWhileSending, -1);
        QCOMPARE(reportWindows(), 0);
        return;
    }
    // Exactly two messages, the question first and the thanks second; only the first has a choice
    // of buttons.
    QCOMPARE(prompter.Messages().size(), 2);
    const Prompter::Message &thanks = prompter.Messages().at(1);
    QCOMPARE(thanks.text, QStringLiteral("Thank you!"));
    QCOMPARE(thanks.title, QStringLiteral("Tarnlook"));
    QCOMPARE(thanks.icon, Prompter::Icon::Information);
    QCOMPARE(thanks.buttons, Prompter::Buttons::OK);
    // One Yes leads to one report, and its four values must arrive unchanged, including an empty
    // extra text.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).error.number, number);
    QCOMPARE(sent.at(0).error.description, description);
    QCOMPARE(sent.at(0).procName, procName);
    QCOMPARE(sent.at(0).extraInfo, extraInfo);
    QCOMPARE(windowsWhileSending, 1);
    QCOMPARE(reportWindows(), 0);
}

void TestGeneralError::withoutSenderOnlyTells() {
    platform::ScriptedPrompter prompter;
    // A Yes is ready although only OK should be offered, so the test shows that the answer starts
    // nothing when there is no sender.
    prompter.Script({Prompter::Answer::Yes});
    ReportingErrorHandler handler(prompter, nullptr);
    handler.GeneralError({13, QStringLiteral("Type mismatch")}, QStringLiteral("mnuFileExport_Click()"),
                         QString());
    QCOMPARE(prompter.Messages().size(), 1);
    const Prompter::Message &told = prompter.Messages().at(0);
    QCOMPARE(told.buttons, Prompter::Buttons::OK);
    QCOMPARE(told.icon, Prompter::Icon::Critical);
    QCOMPARE(told.title, QStringLiteral("General Program Error"));
    // Ends after the procedure name: the offer to report is left out because nothing could carry
    // it out.
    QCOMPARE(told.text,
             QStringLiteral("A fatal program error has occurred. The program cannot continue with the "
                            "current operation.\r\n\r\nError number: 13\r\nDescription: Type mismatch"
                            "\r\nProcedure name: mnuFileExport_Click()"));
}

QTEST_MAIN(TestGeneralError)
#include "tst_generalerror.moc"
