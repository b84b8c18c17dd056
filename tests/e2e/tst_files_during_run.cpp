/*
 * Runs the File menu commands against a batch search that is under way and against a full disk.
 * The first test starts a run on a fake registry, exports, prints and imports while answers are
 * still coming in, then lets the run end and compares list, file and printout. The second exports
 * onto a full file system and checks that the earlier file is untouched. Both use one fixture that
 * joins the batch kit to the commands with scripted dialogs and a recording printer.
 */
#include "main/batch/SearchFile.h"
#include "main/files/FileCommands.h"
#include "platform/FileDialogs.h"
#include "platform/RecordingPrinter.h"
#include "tests/support/BatchTestKit.h"
#include "tests/support/FakeWhoisServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

// The File menu while a search run holds the list: export, printing and import keep
// the run going, and a file that cannot be written whole leaves the old one alone.
namespace {

const QByteArray kTable = "#1\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/%{DOMAIN}\r\n";
constexpr int kDotCom = 3;

// The commands are handed the kit, printer and dialogs, so those must be declared first. The
// lambdas take the place of the window: the domain search tab is always the current one, and the
// other texts are empty.
struct Files {
    BatchKit kit{kTable};
    platform::RecordingPrinter printer;
    platform::ScriptedFileDialogs dialogs;
    FileCommands files{FileServices{kit.shared, kit.log, kit.errors, kit.prompter, dialogs, printer,
                                    [this] { ++kit.beeps; }, {}, false},
                       FileSources{kit.search, [] { return int(FileCommands::DomainSearchTab); },
                                   [] { return QByteArray(); }, [] { return QByteArray(); },
                                   [] { return true; }, [](bool) {}}};
};

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFilesDuringRun : public QObject {
    Q_OBJECT
private slots:
    void exportPrintAndImportMidway();
    void fullDiskLeavesTheOldFileWhole();
};

void TestFilesDuringRun::exportPrintAndImportMidway() {
    FakeWhoisServer registry;
    QVERIFY(registry.Listen(QHostAddress(QStringLiteral("127.0.0.2")), 43));
    FakeWhoisServer::Answer taken{FakeWhoisServer::ReadFixture("batch/verisign-com-registered.txt")};
    // The delay on each answer keeps the run going long enough for the commands to fall in the
    // middle of it.
    taken.replyDelayMs = 60;
    registry.SetDefaultAnswer(taken);
    FakeWhoisServer::Answer free{FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt")};
    free.replyDelayMs = 60;
    // Every third name, from name00.com to name27.com, is available: ten of the thirty. The zero
    // padding must match that of the rows added below, or the default answer would be used.
    for (int i = 0; i < 30; i += 3)
        registry.SetAnswer(QStringLiteral("name%1.com").arg(i, 2, 10, QLatin1Char('0')).toLatin1(), free);

    Files f;
    for (int i = 0; i < 30; ++i)
        f.kit.Add(QStringLiteral("name%1").arg(i, 2, 10, QLatin1Char('0')), kDotCom);
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("midway.tl"));
    const QString extra = dir.filePath(QStringLiteral("extra.tl"));
    QFile extraFile(extra);
    QVERIFY(extraFile.open(QIODevice::WriteOnly));
    // The line after late1.com is empty and late2.com has none after it; both must still arrive as
    // rows.
    extraFile.write("late1.com\r\n\r\nlate2.com\r\n");
    extraFile.close();

    f.kit.search.Engine().StartOrStop();
    QVERIFY(f.kit.shared.ListBusy);
    // Midway: some rows judged, others still out.
    QVERIFY(QTest::qWaitFor([&] { return registry.Queries().size() >= 8; }, 10000));
    QVERIFY(f.kit.search.Engine().Running());
    // The paths are used up in order, so the export has to come before the import.
    f.dialogs.Script({exported, extra});
    f.files.ExportShown();
    QVERIFY(f.kit.shared.ListBusy);
    f.files.PrintShown();
    QVERIFY(f.kit.shared.ListBusy);
    f.files.ImportSearch();
    QVERIFY(f.kit.shared.ListBusy);

    QVERIFY(QTest::qWaitFor([&] { return !f.kit.search.Engine().Running(); }, 20000));
    QVERIFY(!f.kit.shared.ListBusy);
    QVERIFY(f.kit.errors.calls.isEmpty());
    // Every row was judged, the imported ones too, each by its own answer.
    const QStringList names = f.kit.Names();
    QCOMPARE(names.size(), 32);
    QCOMPARE(names.mid(30), (QStringList{"late1.com", "late2.com"}));
    for (int i = 0; i < 30; ++i)
        QCOMPARE(f.kit.search.Model().Row(i).available, i % 3 == 0 ? "Yes" : "No");
    for (qint32 i = 0; i < f.kit.search.Model().Count(); ++i)
        QVERIFY2(f.kit.search.Model().Row(i).Searched(), qPrintable(names.at(i)));
    QVERIFY(f.kit.LogTexts().contains("Domain search completed."));
    // The import must join the run in progress, not begin a new one.
    QVERIFY(!f.kit.LogTexts().contains("New search."));

    // The file and the printout hold every row as it stood midway, in order.
    const QList<SearchRow> saved = SearchFile::Parse(readAll(exported));
    // Thirty and not 32, because the export came before the import.
    QCOMPARE(saved.size(), 30);
    QStringList printedNames;
    // Keeps the row names and passes over whatever else was printed.
    for (const auto &text : f.printer.Texts())
        if (text.text.startsWith(QLatin1String("name")))
            printedNames.append(text.text);
    QCOMPARE(printedNames, names.mid(0, 30));
    for (int i = 0; i < 30; ++i)
        QCOMPARE(saved.at(i).text, names.at(i));
}

void TestFilesDuringRun::fullDiskLeavesTheOldFileWhole() {
    // A small file system of our own (the test runs in its own mount namespace),
    // filled up so that no new file can be written whole.
    QTemporaryDir dir;
    QVERIFY(::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=64k") == 0);
    const QString target = dir.filePath(QStringLiteral("list.tl"));
    {
        // The inner scopes close each file; one left open would make the final unmount fail as
        // busy.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old.com\r\nYes\r\n");
    }
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // QFile buffers its writes, so without flush() a full disk could go unnoticed. With 4 KiB
        // pages the 64k hold 16 blocks: one for list.tl and about 15 for the filler.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    Files f;
    // The names alone come to over 7000 bytes, more than the block held by the old file, so
    // overwriting it in place could not succeed either.
    for (int i = 0; i < 200; ++i)
        f.kit.Add(QStringLiteral("a-rather-long-name-for-a-full-disk-%1").arg(i), kDotCom);
    f.dialogs.Script({target});
    f.files.ExportShown();
    QCOMPARE(readAll(target), QByteArray("old.com\r\nYes\r\n"));
    QCOMPARE(f.kit.errors.calls.size(), 1);
    QCOMPARE(f.kit.errors.calls.first().procName, "mnuFileExport1_Click()");
    QCOMPARE(f.kit.errors.calls.first().error.number, 75);
    QCOMPARE(f.kit.errors.calls.first().extraInfo, QString());
    // Hidden files are listed too, so a leftover temporary file would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "list.tl"}));
    // Must come before dir is destroyed, since a directory that is still a mount point cannot be
    // removed.
    QVERIFY(::umount(QFile::encodeName(dir.path()).constData()) == 0);
}

QTEST_GUILESS_MAIN(TestFilesDuringRun)
#include "tst_files_during_run.moc"
