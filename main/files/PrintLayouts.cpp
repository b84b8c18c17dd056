/*
 * Lays out pages by moving the printer's current position and printing text there. PrintSearchList
 * picks lines or a table by the page width and leaves the document open, while PrintWhoisAnswer
 * settles its question or refusal before it prints anything and then ends the document itself.
 */
#include "main/files/PrintLayouts.h"

#include "main/batch/SearchListModel.h"
#include "platform/Prompter.h"
#include "platform/Trim.h"

namespace PrintLayouts {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

void printLines(platform::Printer &printer, const SearchListModel &list) {
    for (qint32 i = 0; i < list.Count(); ++i) {
        const SearchRow &row = list.Row(i);
        printer.Print(QStringLiteral("Domain: ") + row.text);
        printer.Print(QStringLiteral("Available: ") + row.available);
        if (i + 1 < list.Count())
            printer.Print(QString());
    }
}

void printTable(platform::Printer &printer, const SearchListModel &list) {
    int y = printer.CurrentY();
    printer.SetFontBold(true);
    printer.Print(QStringLiteral("Domain"));
    printer.SetCurrentY(y);
    printer.SetCurrentX(SecondColumnX);
    printer.Print(QStringLiteral("Available"));
    printer.Print(QString());
    printer.SetFontBold(false);
    for (qint32 i = 0; i < list.Count(); ++i) {
        const SearchRow &row = list.Row(i);
        // Tested before any part of the row is printed, so a row is not split between pages. With
        // a page height of 15000 and the position at 14100, 900 is left, less than 1000, and the
        // row moves on. The position is read into y after this, as a new page changes it.
        if (printer.PageHeight() - printer.CurrentY() < PageEndReserve)
            printer.NewPage();
        y = printer.CurrentY();
        printer.Print(row.text);
        const int ruleY = printer.CurrentY() - RuleOffset;
        printer.Line(printer.CurrentX(), ruleY, printer.PageWidth() - RuleRightGap, ruleY);
        printer.SetCurrentY(y);
        printer.SetCurrentX(SecondColumnX);
        printer.Print(row.available);
        // Back to the row's top once more: the empty line then sets the row's height to one line,
        // wherever the rule and the second column left the position.
        printer.SetCurrentY(y);
        printer.Print(QString());
    }
}

} // namespace

void PrintSearchList(platform::Printer &printer, const SearchListModel &list) {
    printer.SetFont(TitleFont);
    printer.Print(Title() + kLineEnd);
    printer.SetFont(ListFont);
    // This limit is separate from the one for answers: on a page 11500 wide the list prints as
    // lines, yet an answer prints without a question.
    if (printer.PageWidth() < WidePageWidth)
        printLines(printer, list);
    else
        printTable(printer, list);
}

AnswerOutcome PrintWhoisAnswer(platform::Printer &printer, platform::Prompter &prompter,
                               const QString &answer) {
    using platform::Prompter;
    if (printer.PageWidth() < NarrowPaperWidth) {
        const auto reply = prompter.Ask(NarrowPaperQuestion(), Prompter::Icon::Question,
                                        Prompter::Buttons::YesNo, Prompter::Answer::Yes, MessageTitle());
        if (reply != Prompter::Answer::Yes)
            return AnswerOutcome::Declined;
    } else if (TrimBlanks(answer).isEmpty()) {
        prompter.Tell(NothingToPrint(), Prompter::Icon::Information, MessageTitle());
        return AnswerOutcome::NothingToPrint;
    }
    printer.SetFont(TitleFont);
    printer.Print(Title() + kLineEnd);
    printer.SetFontBold(false);
    printer.SetFont(AnswerFont);
    printer.Print(answer);
    printer.EndDoc();
    return AnswerOutcome::Printed;
}

} // namespace PrintLayouts
