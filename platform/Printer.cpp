/*
 * Keeps the text position and page count, and leaves the drawing to the device's hooks. Print()
 * breaks text into lines and calls NewPage() when one would not fit.
 */
#include "platform/Printer.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform {

// Goes through SetFont() so that FontChanged() runs for this change too.
void Printer::SetFontBold(bool bold) {
    PrinterFont font = Font();
    font.bold = bold;
    SetFont(font);
}

void TwipsPrinter::SetFont(const PrinterFont &font) {
    m_font = font;
    FontChanged();
}

QStringList TwipsPrinter::Lines(const QString &text) {
    // The answers keep CR CR LF where a server sent CR LF: one line end, as shown.
    static const QRegularExpression lineEnd(QStringLiteral("\r*\n|\r"));
    // Empty pieces are kept: "a\r\n" gives "a" and "", so Print() moves down two lines.
    return text.split(lineEnd);
}

void TwipsPrinter::Print(const QString &text) {
    for (const QString &line : Lines(text)) {
        if (!line.isEmpty()) {
            // At the top of a page a line is drawn even if too tall, which avoids a blank page
            // before it.
            if (m_y > 0 && m_y + LineHeight() > PrintableHeight())
                NewPage();
            DrawText(m_x, m_y, line);
        }
        m_x = 0;
        m_y += LineHeight();
    }
}

void TwipsPrinter::Line(int x1, int y1, int x2, int y2) {
    DrawLine(x1, y1, x2, y2);
}

void TwipsPrinter::NewPage() {
    StartPage();
    ++m_page;
    m_x = 0;
    m_y = 0;
}

void TwipsPrinter::EndDoc() {
    // If this throws, the position and page number stay until AbortDoc() resets them.
    FinishDocument();
    reset();
}

void TwipsPrinter::AbortDoc() {
    DropDocument();
    reset();
}

void TwipsPrinter::reset() {
    m_x = 0;
    m_y = 0;
    m_page = 1;
}

} // namespace platform
