#pragma once

#include "platform/Printer.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <memory>

class QWidget;

namespace platform {

// Draws on a QPrinter. The origin is the top left corner of the printable area and
// drawing is clipped to it; twips become device pixels at the printer's resolution.
// The fonts the printing code names are matched to faces Linux has.
class PaintPrinter : public TwipsPrinter {
public:
    int PageWidth() const override;
    int PageHeight() const override;

protected:
    explicit PaintPrinter(QPrinter::PrinterMode mode = QPrinter::HighResolution);
    ~PaintPrinter() override;

    // Made at the first use: finding the system's printers can take a while.
    QPrinter &Device() const;
    // Opens the painter on the device before the first drawing of a document.
    virtual void BeginDocument();
    bool Painting() const { return m_painter.isActive(); }

    int LineHeight() const override;
    int PrintableHeight() const override;
    void DrawText(int x, int y, const QString &line) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void StartPage() override;
    void FinishDocument() override;
    void DropDocument() override;

private:
    QFont qtFont() const;
    double pixelsPerTwip() const;
    void ensurePainting();

    QPrinter::PrinterMode m_mode;
    mutable std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
};

// Writes the document to a PDF file without a dialog. The file is replaced only when
// the document ends: until then the pages go to a temporary file beside it.
class PdfPrinter final : public PaintPrinter {
public:
    // paper: an invalid size takes the locale's default paper. margin: the unprintable
    // border on every side, in twips.
    PdfPrinter(const QString &path, const QPageSize &paper, int margin = 360);
    ~PdfPrinter() override;

    bool ShowPrinterDialog() override { return true; }

    // A paper size by its common name ("letter", "a4", "legal", ...); invalid when unknown.
    static QPageSize PaperNamed(const QString &name);
    static QStringList PaperNames();

protected:
    void BeginDocument() override;
    void FinishDocument() override;
    void DropDocument() override;

private:
    QString m_path;
    QString m_partPath;
};

// The system's printers, chosen in the print dialog, which also offers to print to a
// PDF file (chosen for the user when the machine has no printer). A document that
// cannot start says why: no printer, or the printer or file that refused it.
class QtPrinter final : public PaintPrinter {
public:
    explicit QtPrinter(QWidget *dialogParent = nullptr) : m_dialogParent(dialogParent) {}
    bool ShowPrinterDialog() override;

    // The PDF file offered when there is no printer: Tarnlook.pdf in the documents folder.
    static QString DefaultPdfPath();

protected:
    void BeginDocument() override;

private:
    QWidget *m_dialogParent;
};

} // namespace platform
