#pragma once

#include "platform/Printer.h"

#include <QString>

class SearchListModel;
namespace platform {
class Prompter;
}

// The two printed documents: the search list as a table (or as lines on narrow
// paper) and a WHOIS answer as text. Positions are in twips from the top left corner
// of the printable area.
namespace PrintLayouts {

inline const platform::PrinterFont TitleFont{QStringLiteral("Tahoma"), 16, true};
inline const platform::PrinterFont ListFont{QStringLiteral("Tahoma"), 12, false};
inline const platform::PrinterFont AnswerFont{QStringLiteral("Courier New"), 10, false};

constexpr int WidePageWidth = 12200;    // the list is a table from this page width up
constexpr int NarrowPaperWidth = 10900; // an answer on narrower paper is asked about
constexpr int SecondColumnX = 8000;     // the table's "Available" column
constexpr int PageEndReserve = 1000;    // a table row needs this much below its line
constexpr int RuleOffset = 15;          // a row's rule lies this far above the next line
constexpr int RuleRightGap = 50;        // and ends this far before the paper's right edge

inline QString Title() {
    return QStringLiteral("Domain Search Results");
}
inline QString NarrowPaperQuestion() {
    return QStringLiteral(
        "Printing on paper smaller than 7 inches wide may produce incorrect printer results. "
        "Do you wish to continue?");
}
inline QString NothingToPrint() {
    return QStringLiteral("There is nothing to print!");
}
inline QString MessageTitle() {
    return QStringLiteral("Printing");
}

// The title and the rows of the list in display order. The caller has shown the
// printer dialog and ends the document. A row that has no availability prints an
// empty one.
void PrintSearchList(platform::Printer &printer, const SearchListModel &list);

enum class AnswerOutcome { Printed, Declined, NothingToPrint };

// An answer (as its box shows it) under the title, then the document's end. On paper
// narrower than 7 inches the user is asked first; on wider paper an answer of blanks
// only is refused with a message.
AnswerOutcome PrintWhoisAnswer(platform::Printer &printer, platform::Prompter &prompter,
                               const QString &answer);

} // namespace PrintLayouts
