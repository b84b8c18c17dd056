#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// A font as the printing code names it; the device finds the nearest face it has.
struct PrinterFont {
    QString name = QStringLiteral("Courier New");
    double size = 10; // points
    bool bold = false;

    bool operator==(const PrinterFont &) const = default;
};

// The printer could not take the job (no device, an output file that cannot be made,
// a failed page). Numbered as the program numbers its printer failures.
class PrinterError final : public std::runtime_error {
public:
    static constexpr qint32 Number = 482;
    explicit PrinterError(const QString &description) : std::runtime_error(description.toStdString()) {}
    QString Description() const { return QString::fromStdString(what()); }
};

// The printer object the printing code draws on. Positions and sizes are in twips
// (1440 to the inch) with the origin at the top left corner of the printable area.
// One document at a time: the dialog, drawing, then EndDoc (or AbortDoc).
class Printer {
public:
    virtual ~Printer() = default;

    // Lets the user choose the printer; false when they cancelled.
    virtual bool ShowPrinterDialog() = 0;

    virtual void SetFont(const PrinterFont &font) = 0;
    virtual PrinterFont Font() const = 0;
    void SetFontBold(bool bold);

    // Prints the text at the current position and moves to the start of the next line;
    // each line end inside the text (CR LF, CR CR LF, LF or CR) starts a new line. An
    // empty text only moves to the next line.
    virtual void Print(const QString &text) = 0;

    virtual int CurrentX() const = 0;
    virtual int CurrentY() const = 0;
    virtual void SetCurrentX(int x) = 0;
    virtual void SetCurrentY(int y) = 0;

    // The size of the sheet of paper.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;

    // A thin black line.
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    virtual void NewPage() = 0;
    // Finishes the document and hands it to the device.
    virtual void EndDoc() = 0;
    // Drops a document a failure interrupted; nothing of it is kept.
    virtual void AbortDoc() = 0;
};

// The state every printer shares: the font, the current position, the page number,
// and lines that run past the bottom of the printable area onto a new page.
class TwipsPrinter : public Printer {
public:
    void SetFont(const PrinterFont &font) override;
    PrinterFont Font() const override { return m_font; }
    void Print(const QString &text) override;
    int CurrentX() const override { return m_x; }
    int CurrentY() const override { return m_y; }
    void SetCurrentX(int x) override { m_x = x; }
    void SetCurrentY(int y) override { m_y = y; }
    void Line(int x1, int y1, int x2, int y2) override;
    void NewPage() override;
    void EndDoc() override;
    void AbortDoc() override;

    // 1-based number of the page being drawn.
    int Page() const { return m_page; }

    // The lines of a text as Print breaks it.
    static QStringList Lines(const QString &text);

protected:
    // Height of one line in the current font.
    virtual int LineHeight() const = 0;
    // Height of the printable area; a line that would end below it goes to a new page.
    virtual int PrintableHeight() const = 0;
    virtual void DrawText(int x, int y, const QString &line) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void StartPage() = 0;
    virtual void FinishDocument() = 0;
    virtual void DropDocument() = 0;
    virtual void FontChanged() {}

private:
    void reset();

    PrinterFont m_font;
    int m_x = 0;
    int m_y = 0;
    int m_page = 1;
};

} // namespace platform
