#pragma once

#include "platform/Printer.h"

#include <QList>

#include <functional>

namespace platform {

// A printer for tests: keeps every text and line with its position, font and page
// instead of drawing them. A line is 1.2 times the font's size high; the printable
// area lies a margin inside the paper on every side.
class RecordingPrinter final : public TwipsPrinter {
public:
    struct Paper {
        int width;
        int height;
    };
    static constexpr Paper Letter{12240, 15840};
    static constexpr Paper A4{11906, 16838};
    static constexpr int DefaultMargin = 360;

    struct Text {
        int page;
        int x;
        int y;
        PrinterFont font;
        QString text;
    };
    struct Rule {
        int page;
        int x1, y1, x2, y2;
    };

    explicit RecordingPrinter(Paper paper = Letter, int margin = DefaultMargin);

    static int LineHeightOf(const PrinterFont &font);
    // Line heights of another printer, to foresee where its lines fall.
    void SetLineHeights(std::function<int(const PrinterFont &)> heightOf) {
        m_heightOf = std::move(heightOf);
    }

    // Answers of the printer dialog, in order; with the script used up it is accepted.
    void ScriptDialog(QList<bool> accepted) { m_dialogScript = std::move(accepted); }
    // The text with this 0-based number fails as a broken printer would.
    void FailAtText(int number) { m_failAt = number; }

    bool ShowPrinterDialog() override;
    int PageWidth() const override { return m_paper.width; }
    int PageHeight() const override { return m_paper.height; }

    // What the current (or last ended) document holds; a new document starts afresh
    // at the first drawing after EndDoc.
    const QList<Text> &Texts() const { return m_texts; }
    const QList<Rule> &Rules() const { return m_rules; }
    int Pages() const { return m_pages; }
    int DialogsShown() const { return m_dialogs; }
    int DocumentsEnded() const { return m_ended; }
    int DocumentsAborted() const { return m_aborted; } // dropped after drawing began
    // Texts of one page, top to bottom as printed.
    QStringList TextsOnPage(int page) const;

protected:
    int LineHeight() const override { return m_heightOf ? m_heightOf(Font()) : LineHeightOf(Font()); }
    int PrintableHeight() const override { return m_paper.height - 2 * m_margin; }
    void DrawText(int x, int y, const QString &line) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void StartPage() override;
    void FinishDocument() override;
    void DropDocument() override;

private:
    void startDocumentIfNew();

    Paper m_paper;
    int m_margin;
    std::function<int(const PrinterFont &)> m_heightOf;
    QList<bool> m_dialogScript;
    int m_failAt = -1;
    int m_drawn = 0;
    QList<Text> m_texts;
    QList<Rule> m_rules;
    int m_pages = 0;
    int m_dialogs = 0;
    int m_ended = 0;
    int m_aborted = 0;
    bool m_open = false;
};

} // namespace platform
