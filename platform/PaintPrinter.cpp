/*
 * Turns the twips-based page model into QPainter calls on a QPrinter. Drawing, a page break and
 * finishing all pass through ensurePainting(), which opens a document through the virtual
 * BeginDocument() when none is open. That lets the PDF printer set up its temporary file, and the
 * dialog printer word its errors, around the base class's opening of the painter. A document then
 * ends in FinishDocument() or DropDocument(), and failures to start, page or finish are thrown as
 * PrinterError.
 */
#include "platform/PaintPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr double kTwipsPerPoint = 20.0;

// A point is 20 twips, so Letter paper, 612 points wide, gives 12240.
int twipsOf(double points) {
    return int(std::lround(points * kTwipsPerPoint));
}

void substituteFonts() {
    // The static's initializer runs once per process, so further printers do not append the same
    // substitutes to Qt's table again.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        QFont::insertSubstitutions(QStringLiteral("Courier New"),
                                   {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

PaintPrinter::PaintPrinter(QPrinter::PrinterMode mode) : m_mode(mode) {
    substituteFonts();
}

QPrinter &PaintPrinter::Device() const {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(m_mode);
        // Without full-page mode the painter's origin is the corner of the printable area, which
        // the clip rectangle and the drawing coordinates rely on.
        m_printer->setFullPage(false);
    }
    return *m_printer;
}

// The painter must let go of the device before the printer is destroyed.
PaintPrinter::~PaintPrinter() {
    if (m_painter.isActive())
        m_painter.end();
}

int PaintPrinter::PageWidth() const {
    return twipsOf(Device().pageLayout().fullRect(QPageLayout::Point).width());
}

int PaintPrinter::PageHeight() const {
    return twipsOf(Device().pageLayout().fullRect(QPageLayout::Point).height());
}

int PaintPrinter::PrintableHeight() const {
    return twipsOf(Device().pageLayout().paintRect(QPageLayout::Point).height());
}

// At 600 dots per inch this is 600 / 1440, about 0.417, so 720 twips (half an inch) become 300
// pixels.
double PaintPrinter::pixelsPerTwip() const {
    return Device().resolution() / 1440.0;
}

QFont PaintPrinter::qtFont() const {
    QFont font(Font().name);
    font.setPointSizeF(Font().size);
    font.setBold(Font().bold);
    return font;
}

// Measured against the device, the font's spacing comes in printer pixels and is converted back:
// 95 pixels at 600 dots per inch are 228 twips.
int PaintPrinter::LineHeight() const {
    const QFontMetricsF metrics(qtFont(), &Device());
    return int(std::lround(metrics.lineSpacing() / pixelsPerTwip()));
}

void PaintPrinter::BeginDocument() {
    if (!m_painter.begin(&Device()))
        throw PrinterError(QStringLiteral("The printer cannot start the document."));
}

void PaintPrinter::ensurePainting() {
    if (m_painter.isActive())
        return;
    // A virtual call: the derived printer's version runs first and calls the base one, which opens
    // the painter or throws.
    BeginDocument();
    const QRectF paint = Device().pageLayout().paintRectPixels(Device().resolution());
    // paintRectPixels() is placed relative to the sheet, while the painter starts at the printable
    // corner, so only the size is taken.
    m_painter.setClipRect(QRectF(QPointF(0, 0), paint.size()));
    // A pen of width 0 is cosmetic: one device pixel wide at any resolution.
    m_painter.setPen(QPen(Qt::black, 0));
}

void PaintPrinter::DrawText(int x, int y, const QString &line) {
    ensurePainting();
    m_painter.setFont(qtFont());
    const QFontMetricsF metrics(m_painter.font(), &Device());
    const double scale = pixelsPerTwip();
    // y is the top of the line but drawText() wants the baseline, hence the added ascent.
    m_painter.drawText(QPointF(x * scale, y * scale + metrics.ascent()), line);
}

void PaintPrinter::DrawLine(int x1, int y1, int x2, int y2) {
    ensurePainting();
    const double scale = pixelsPerTwip();
    m_painter.drawLine(QPointF(x1 * scale, y1 * scale), QPointF(x2 * scale, y2 * scale));
}

// Opening the document first means that a page break before any drawing leaves a blank first page.
void PaintPrinter::StartPage() {
    ensurePainting();
    if (!Device().newPage())
        throw PrinterError(QStringLiteral("The printer cannot start a new page."));
}

void PaintPrinter::FinishDocument() {
    // A document on which nothing was drawn is still opened here, so it comes out as a blank page.
    ensurePainting();
    if (!m_painter.end())
        throw PrinterError(QStringLiteral("The printer did not take the document."));
}

void PaintPrinter::DropDocument() {
    if (m_painter.isActive()) {
        // The abort has to come before end(), which would otherwise complete the job.
        Device().abort();
        m_painter.end();
    }
}

PdfPrinter::PdfPrinter(const QString &path, const QPageSize &paper, int margin) : m_path(path) {
    Device().setOutputFormat(QPrinter::PdfFormat);
    // The default margin of 360 twips gives 0.25 inch.
    const double inch = margin / 1440.0;
    const QPageSize size = paper.isValid() ? paper : Device().pageLayout().pageSize();
    Device().setPageLayout(
        QPageLayout(size, QPageLayout::Portrait, QMarginsF(inch, inch, inch, inch), QPageLayout::Inch));
}

// Cleans up here because the base destructor can no longer reach this class's DropDocument();
// without it an unfinished document would leave its temporary file behind.
PdfPrinter::~PdfPrinter() {
    if (Painting())
        DropDocument();
}

void PdfPrinter::BeginDocument() {
    // The pages go to a file beside the target, which replaces it only when complete.
    const QFileInfo target(m_path);
    // Lying in the target's own folder keeps both names on one file system, which rename() needs.
    QTemporaryFile part(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!part.open())
        throw PrinterError(QStringLiteral("Cannot write %1: %2").arg(m_path, part.errorString()));
    // The object only reserves a unique name: the file must outlive it, and from here on this
    // class has to remove it on failure.
    part.setAutoRemove(false);
    m_partPath = part.fileName();
    part.close();
    Device().setOutputFileName(m_partPath);
    try {
        PaintPrinter::BeginDocument();
    } catch (...) {
        QFile::remove(m_partPath);
        throw;
    }
}

void PdfPrinter::FinishDocument() {
    try {
        PaintPrinter::FinishDocument();
    } catch (...) {
        QFile::remove(m_partPath);
        throw;
    }
    // On Linux rename() replaces an existing target in one step, so a reader finds either the old
    // file or the complete new one. encodeName() gives the bytes the C function expects.
    if (std::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        QFile::remove(m_partPath);
        throw PrinterError(QStringLiteral("Cannot write %1.").arg(m_path));
    }
}

void PdfPrinter::DropDocument() {
    PaintPrinter::DropDocument();
    // The path is empty when no document was ever begun. After a successful finish the name no
    // longer exists, and removing it does nothing.
    if (!m_partPath.isEmpty())
        QFile::remove(m_partPath);
}

namespace {

// One table serves both the listing and the lookup, so a size added here appears in both, in this
// order.
const QList<QPair<QString, QPageSize::PageSizeId>> &papers() {
    static const QList<QPair<QString, QPageSize::PageSizeId>> sizes = {
        {QStringLiteral("letter"), QPageSize::Letter},
        {QStringLiteral("legal"), QPageSize::Legal},
        {QStringLiteral("executive"), QPageSize::Executive},
        {QStringLiteral("a3"), QPageSize::A3},
        {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},
        {QStringLiteral("b5"), QPageSize::B5}};
    return sizes;
}

} // namespace

QStringList PdfPrinter::PaperNames() {
    QStringList names;
    for (const auto &paper : papers())
        names.append(paper.first);
    return names;
}

// Case does not matter: "A4" finds "a4".
QPageSize PdfPrinter::PaperNamed(const QString &name) {
    for (const auto &[known, id] : papers())
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return QPageSize(id);
    return {};
}

// Settings go to the shared device, so the document that follows uses what was chosen here. A file
// name already set is kept.
bool QtPrinter::ShowPrinterDialog() {
    // A machine without printers is offered the PDF file the dialog can print to.
    if (QPrinterInfo::availablePrinterNames().isEmpty() && Device().outputFileName().isEmpty())
        Device().setOutputFileName(DefaultPdfPath());
    QPrintDialog dialog(&Device(), m_dialogParent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform

namespace platform {

QString QtPrinter::DefaultPdfPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be configured but not exist; the home folder stands in for it.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Tarnlook.pdf"));
}

// Replaces the base class's general message with one naming the file or the printer. The file is
// checked first, since with an output file set the job does not go to a printer.
void QtPrinter::BeginDocument() {
    if (Device().printerName().isEmpty() && Device().outputFileName().isEmpty())
        throw PrinterError(QStringLiteral("There is no printer to print on. Choose \"Print to File (PDF)\" in "
                                          "the print dialog, or File, Export as PDF..., to make a PDF file."));
    try {
        PaintPrinter::BeginDocument();
    } catch (const PrinterError &) {
        if (!Device().outputFileName().isEmpty())
            throw PrinterError(QStringLiteral("The PDF file %1 cannot be written.").arg(Device().outputFileName()));
        throw PrinterError(QStringLiteral("The printer %1 cannot start the document.").arg(Device().printerName()));
    }
}

} // namespace platform
