// Builds the program's documents at build time: the product manual with pictures of
// the real windows (drawn offscreen from the current code) and the licence, as PDF
// (and the licence also as RTF), with Qt's own text layout and PDF writer.
//
//   make_documents --data DIR --manual FILE.md --license FILE --out DIR --images DIR

#include "main/batch/DomainSearchPage.h"
#include "finder/frmAddrscope.h"
#include "finder/frmFindOwner.h"
#include "main/common/ServerSettings.h"
#include "main/status/frmStatus.h"
#include "main/vendor/frmRegistrars.h"
#include "main/vendor/frmUpgrade.h"
#include "main/window/frmAbout.h"
#include "main/window/frmNewWhois.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "platform/Shell.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <cstdio>

namespace {

// Reports an error as a line on stderr, where a build can show it, instead of in a dialog. It does
// not change the outcome of the run.
class NoErrors final : public GeneralErrorHandler {
public:
    void GeneralError(const ProgramError &error, const QString &procName, const QString &) override {
        std::fprintf(stderr, "make_documents: %s: %s\n", qPrintable(procName), qPrintable(error.description));
    }
};

// Shows a window, takes its picture and stores it twice: as a file in the folder, and in the map
// under its bare file name. The manual names its pictures by that same key. False means that the
// file could not be written.
bool save(QWidget &window, const QString &folder, const QString &name, QMap<QString, QImage> &images) {
    window.show();
    // Lets the pending show and layout events run, so the picture has the window's final
    // arrangement.
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    images.insert(name, image);
    return image.save(QDir(folder).filePath(name));
}

// An unreadable file and an empty one both give an empty result, and main ends with status 1 for
// either; only the unreadable one is named on stderr.
QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_documents: cannot read %s\n", qPrintable(path));
        return {};
    }
    return file.readAll();
}

// The page the documents are written on. Qt prints a document that has no page size
// of its own with a frame of 2 cm inside the page's margins.
constexpr double kPageWidthMm = 210;
constexpr double kPageMarginMm = 20;
constexpr double kPrintFrameMm = 20;

// Pictures are laid out at 96 pixels per inch of paper; none may be wider than the text.
int textWidthPixels() {
    // Margin and frame are taken off both sides: 210 - 2 * (20 + 20) leaves 130 mm, which is 5.118
    // inches or 491.3 pixels. Cutting that to 491 keeps a picture within the text.
    return int((kPageWidthMm - 2 * (kPageMarginMm + kPrintFrameMm)) / 25.4 * 96);
}

// Each picture wider than the text is drawn narrower, keeping its shape; the PDF
// still holds it at its full size.
void fitPictures(QTextDocument &document, const QMap<QString, QImage> &images) {
    const int widest = textWidthPixels();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            // A name that is not in the map gives a null image, which is left alone below like one
            // that already fits.
            const QImage image = images.value(format.name());
            if (image.isNull() || image.width() <= widest)
                continue;
            format.setWidth(widest);
            // The conversion to double comes first, so the division keeps its fraction. A picture
            // of 982 by 600 becomes 491 by 300.
            format.setHeight(double(image.height()) * widest / image.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            // KeepAnchor stretches a selection over the whole fragment. Without a selection,
            // setCharFormat would only affect text typed next and leave the picture as it is.
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// Lays the document out on A4 and writes it to the path. print() returns nothing, so success is
// judged by the file having a size above zero.
bool writePdf(QTextDocument &document, const QString &path, const QString &title) {
    QPdfWriter writer(path);
    writer.setTitle(title);
    // The two literals are joined by the compiler, so TARNLOOK_VERSION has to be defined as a
    // quoted string.
    writer.setCreator(QStringLiteral("Tarnlook " TARNLOOK_VERSION));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                          QPageLayout::Millimeter);
    writer.setResolution(300);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    // Set before printing, because the layout and the page breaks follow from the font.
    document.setDefaultFont(font);
    document.print(&writer);
    return QFileInfo(path).size() > 0;
}

// Plain text as RTF: the characters RTF gives a meaning escaped, anything outside
// ASCII as a Unicode escape, each line a paragraph.
QByteArray rtfOf(const QString &text) {
    // RTF counts font sizes in half-points, so \fs20 is 10 point, the same as in the PDFs. The
    // group opened here is closed by the last line of the function.
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\n";
    // A text that ends in a newline has an empty last part and so gets one empty paragraph at the
    // end.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        for (const QChar c : line) {
            if (c == u'\\' || c == u'{' || c == u'}')
                out += '\\' + QByteArray(1, char(c.unicode()));
            else if (c.unicode() < 128)
                out += char(c.unicode());
            else
                out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
        }
        out += "\\par\n";
    }
    return out + "}\n";
}

} // namespace

int main(int argc, char *argv[]) {
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // HIVELODE_HOME points into a temporary folder. The folder is removed with home, which is
    // destroyed last because it is declared first.
    qputenv("HIVELODE_HOME", home.filePath(QStringLiteral("hive")).toLocal8Bit());
    QApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Shipped data files."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption manual(QStringLiteral("manual"), QStringLiteral("The manual's Markdown."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption license(QStringLiteral("license"), QStringLiteral("The licence text."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Where the documents go."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption imagesDir(QStringLiteral("images"), QStringLiteral("Where the pictures go."),
                                       QStringLiteral("DIR"));
    parser.addOptions({data, manual, license, out, imagesDir});
    parser.process(app);
    // The parser treats each option as optional, so their presence is checked here; the first one
    // missing is named.
    for (const QCommandLineOption &option : {data, manual, license, out, imagesDir}) {
        if (!parser.isSet(option)) {
            std::fprintf(stderr, "make_documents: --%s is missing\n", qPrintable(option.names().first()));
            // Status 2 sets a wrong command line apart from the failures further down, which
            // return 1.
            return 2;
        }
    }
    // mkpath also makes missing parent folders and accepts a folder that is already there.
    QDir().mkpath(parser.value(out));
    QDir().mkpath(parser.value(imagesDir));

    // A program folder of its own, with the shipped files, so the windows show what a
    // fresh installation shows.
    QTemporaryDir program;
    for (const char *name : {"domains42.tlr", "services.txt", "registrars2.tlx"})
        QFile::copy(QDir(parser.value(data)).filePath(QString::fromLatin1(name)),
                    program.filePath(QString::fromLatin1(name)));

    // The prompter, the shell and the error handler are handed to the windows by pointer or
    // reference, so they are declared first and outlive them.
    platform::ScriptedPrompter prompter;
    platform::Shell shell(program.path());
    NoErrors errors;
    const ServerSettings servers;
    // The values are matched by position. The copied files' folder comes first in Paths, then a
    // "user" folder beside them.
    frmNewWhois::Setup setup{platform::Paths(program.path(), program.filePath(QStringLiteral("user"))),
                             &prompter,
                             &shell,
                             servers,
                             nullptr,
                             [] { return false; },
                             [] {}};
    // Has to be set before the next line moves the setup into the window; setup is not used after
    // that.
    setup.startVendorFetches = false;
    frmNewWhois window(std::move(setup));
    window.Start(QString());
    window.show();

    const QString pictures = parser.value(imagesDir);
    QMap<QString, QImage> images;
    bool ok = true;
    DomainSearchPage &search = window.SearchPage();
    window.SSTab1()->setCurrentIndex(frmNewWhois::DomainSearchTab);
    // The page is driven as a user would do it, text first and then the button, once for each
    // name. Otherwise the picture would show an untouched page.
    search.Text1->setEditText(QStringLiteral("example"));
    search.Command3->click();
    search.Text1->setEditText(QStringLiteral("tarnlook"));
    search.Command3->click();
    // &= calls save() even after an earlier failure, where && would skip it, so one run tries all
    // of these pictures.
    ok &= save(window, pictures, QStringLiteral("domain-search.png"), images);
    // A grab of the window shows only the current tab, so the tab is changed before each picture.
    window.SSTab1()->setCurrentIndex(frmNewWhois::WhoisLookupTab);
    ok &= save(window, pictures, QStringLiteral("whois-lookup.png"), images);
    window.SSTab1()->setCurrentIndex(frmNewWhois::IpLookupTab);
    ok &= save(window, pictures, QStringLiteral("ip-lookup.png"), images);
    ok &= save(window.StatusWindow(), pictures, QStringLiteral("status-log.png"), images);
    // This window and those below are local objects with a parent. They are declared after it and
    // so destroyed before it, which takes them off its list of children before it could delete
    // them.
    frmRegistrars registrars(program.path(), shell, errors, &window);
    ok &= save(registrars, pictures, QStringLiteral("registrars.png"), images);
    frmAbout about(prompter, shell, servers, &window);
    ok &= save(about, pictures, QStringLiteral("about.png"), images);
    frmUpgrade upgrade(prompter, shell, servers.VendorServer, &window);
    ok &= save(upgrade, pictures, QStringLiteral("upgrade.png"), images);
    // Addrscope as Tools -> Addrscope... opens it (it asks nothing of the network until
    // Lookup IP), and its owner lookup's question.
    window.Menu().mnuFileAddrscope->trigger();
    // The menu action is expected to have created the window. A null pointer means that it did
    // not, and counts as a failed picture.
    if (frmAddrscope *addrscope = window.AddrscopeWindow()) {
        ok &= save(*addrscope, pictures, QStringLiteral("addrscope.png"), images);
        // Within this block the name program means this object and hides the temporary folder of
        // the same name.
        FinderProgram program;
        program.prompter = &prompter;
        program.vendorServer = servers.VendorServer;
        // A private address and one from a range reserved for documentation, so the printed manual
        // shows no real host.
        frmFindOwner findOwner(program, QStringLiteral("192.168.1.20"), QStringLiteral("203.0.113.7"),
                               addrscope);
        ok &= save(findOwner, pictures, QStringLiteral("find-owner.png"), images);
    } else {
        ok = false;
    }
    // Checked before any document is written, so a failed picture leaves no new PDF behind.
    if (!ok) {
        std::fprintf(stderr, "make_documents: a window picture could not be saved in %s\n",
                     qPrintable(pictures));
        return 1;
    }

    QString markdown = QString::fromUtf8(readAll(parser.value(manual)));
    if (markdown.isEmpty())
        return 1;
    // Replaced before the Markdown is read, so the version is laid out like the text around it.
    markdown.replace(QStringLiteral("@VERSION@"), QStringLiteral(TARNLOOK_VERSION));
    QTextDocument manualDocument;
    // Every picture the text names must be one of the windows drawn above.
    static const QRegularExpression pictureRef(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    for (auto match = pictureRef.globalMatch(markdown); match.hasNext();) {
        // The capture is what stands between the round brackets: "![Log](status-log.png)" gives
        // "status-log.png". It must equal a key of the map exactly, so a title inside the brackets
        // would make it fail.
        const QString name = match.next().captured(1);
        if (!images.contains(name)) {
            std::fprintf(stderr, "make_documents: the manual names %s, which is not drawn\n",
                         qPrintable(name));
            return 1;
        }
    }
    // This creates the picture fragments that fitPictures then resizes, so the order of the two is
    // fixed.
    manualDocument.setMarkdown(markdown);
    fitPictures(manualDocument, images);
    // After the text: setting it clears the document's resources.
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        manualDocument.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    const QString outDir = parser.value(out);
    if (!writePdf(manualDocument, QDir(outDir).filePath(QStringLiteral("manual.pdf")),
                  QStringLiteral("Tarnlook Product Manual")))
        return 1;

    const QString licenseText = QString::fromUtf8(readAll(parser.value(license)));
    if (licenseText.isEmpty())
        return 1;
    QTextDocument licenseDocument;
    // Set as plain text, so characters that Markdown would read as markup stay as they are.
    licenseDocument.setPlainText(licenseText);
    if (!writePdf(licenseDocument, QDir(outDir).filePath(QStringLiteral("license.pdf")),
                  QStringLiteral("Tarnlook License Agreement")))
        return 1;
    QFile rtf(QDir(outDir).filePath(QStringLiteral("license.rtf")));
    // Truncate removes a longer file of an earlier run. write() gives -1 on failure.
    if (!rtf.open(QIODevice::WriteOnly | QIODevice::Truncate) || rtf.write(rtfOf(licenseText)) < 0)
        return 1;
    return 0;
}
