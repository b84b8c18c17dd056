/*
 * Keeps a print job in lists instead of drawing it. Drawing, paging and finishing first open a
 * document if none is open, which clears the previous one's records, so a finished document stays
 * readable until the next begins.
 */
#include "platform/RecordingPrinter.h"

#include <QStringList>

#include <cmath>

namespace platform {

RecordingPrinter::RecordingPrinter(Paper paper, int margin) : m_paper(paper), m_margin(margin) {}

int RecordingPrinter::LineHeightOf(const PrinterFont &font) {
    // A size of 10 gives 10 * 20 * 1.2 = 240; rounding keeps a product just below a whole number
    // from losing one.
    return int(std::lround(font.size * 20 * 1.2));
}

bool RecordingPrinter::ShowPrinterDialog() {
    ++m_dialogs;
    return m_dialogScript.isEmpty() ? true : m_dialogScript.takeFirst();
}

void RecordingPrinter::startDocumentIfNew() {
    if (m_open)
        return;
    m_open = true;
    m_texts.clear();
    m_rules.clear();
    m_pages = 1;
    m_drawn = 0;
}

void RecordingPrinter::DrawText(int x, int y, const QString &line) {
    startDocumentIfNew();
    // The counter restarts with each document, and the default of -1 matches no text.
    if (m_drawn++ == m_failAt)
        throw PrinterError(QStringLiteral("The printer stopped."));
    m_texts.append({Page(), x, y, Font(), line});
}

void RecordingPrinter::DrawLine(int x1, int y1, int x2, int y2) {
    startDocumentIfNew();
    m_rules.append({Page(), x1, y1, x2, y2});
}

void RecordingPrinter::StartPage() {
    startDocumentIfNew();
    ++m_pages;
}

void RecordingPrinter::FinishDocument() {
    startDocumentIfNew();
    m_open = false;
    ++m_ended;
}

void RecordingPrinter::DropDocument() {
    if (m_open)
        ++m_aborted;
    m_open = false;
}

QStringList RecordingPrinter::TextsOnPage(int page) const {
    QStringList texts;
    for (const Text &text : m_texts)
        if (text.page == page)
            texts.append(text.text);
    return texts;
}

} // namespace platform
