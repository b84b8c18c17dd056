#include "browser/Tarnpane.h"
#include "browser/TarnpaneC.h"
#include "registry/Hivelode.h"
#include "tests/unit/hivelode/HiveTestSupport.h"
#include "tests/unit/tarnpane/StandInTarnlook.h"

#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using hivelode::hKey;
using hivelode::RegDataType;

namespace {

// Writes through the same Registry object as the library under test. Callers need a live
// TemporaryHiveHome before this, so that the key lands in the hive of that test.
void SetInstallPath(const QByteArray &folder) {
    hivelode::Registry.CreateNewKey(hKey::HKEY_LOCAL_MACHINE, "Software\\Tarnlook");
    hivelode::Registry.SetKeyValue(hKey::HKEY_LOCAL_MACHINE, "Software\\Tarnlook", "InstallPath",
                                   folder.toStdString(), RegDataType::REG_SZ);
}

} // namespace

class TestTarnpane : public QObject {
    Q_OBJECT

private slots:
    void startsTheProgramOfTheRegistryFolder();
    void folderWithFinalSlashIsUsedAsWritten();
    void addressArrivesUnchangedAsOneArgument_data();
    void addressArrivesUnchangedAsOneArgument();
    void programRunsDetached();
    void missingProgramIsAnErrorOfTheCall_data();
    void missingProgramIsAnErrorOfTheCall();
    void cInterfaceStartsAndReports();
    void addressWithNulIsRefused();
    void fallbackIsTheInstalledProgramFolder();
};

void TestTarnpane::startsTheProgramOfTheRegistryFolder() {
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder().toLocal8Bit());
    const std::string url = "https://www.example.com/page?q=1";

    tarnpane::clsIEHandle().Lookuy(url);

    const QByteArrayList started = program.WaitForStart();
    QCOMPARE(started, QByteArrayList({program.ProgramPath().toLocal8Bit(), QByteArray(url.c_str())}));
    QCOMPARE(program.Records().size(), 1);
    // The registry was read from the machine's root of this HIVELODE_HOME.
    QVERIFY(home.Read("HKEY_LOCAL_MACHINE").contains("InstallPath"));
}

// The folder and "/tarnlook" are joined without tidying, so a folder ending in a slash gives
// "//tarnlook". The system reads repeated slashes as one, so the program still starts, and its own
// path shows the text that was used.
void TestTarnpane::folderWithFinalSlashIsUsedAsWritten() {
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder().toLocal8Bit() + "/");

    tarnpane::clsIEHandle().Lookuy("http://192.0.2.7/");

    QCOMPARE(program.WaitForStart(),
             QByteArrayList({program.Folder().toLocal8Bit() + "//tarnlook", "http://192.0.2.7/"}));
}

void TestTarnpane::addressArrivesUnchangedAsOneArgument_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("blanks") << QByteArray("http://example.com/a b  c ");
    QTest::newRow("quotes") << QByteArray("http://example.com/\"double\" 'single'");
    QTest::newRow("semicolon") << QByteArray("http://example.com/;rm -rf x;");
    QTest::newRow("command substitution") << QByteArray("http://example.com/$(touch pwned)`id`${HOME}");
    QTest::newRow("newlines") << QByteArray("http://example.com/\nsecond line\r\n");
    QTest::newRow("glob and redirection") << QByteArray("http://example.com/* > out < in | cat &");
    QTest::newRow("leading dash") << QByteArray("--help");
    QTest::newRow("backslashes") << QByteArray("file:\\\\C:\\lists\\my list.tl");
    QTest::newRow("utf-8") << QByteArray("https://bücher.example/straße");
    // An empty address must still arrive as an argument of length zero, so the record holds two
    // entries and not just the program's path.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("long") << "https://example.com/" + QByteArray(5000, 'x');
}

void TestTarnpane::addressArrivesUnchangedAsOneArgument() {
    QFETCH(QByteArray, url);
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder().toLocal8Bit());
    const std::string given = url.toStdString();
    // The call gets a copy, so that comparing it with the untouched original afterwards shows
    // whether the caller's string was changed.
    std::string passed = given;

    tarnpane::clsIEHandle().Lookuy(passed);

    QCOMPARE(program.WaitForStart(), QByteArrayList({program.ProgramPath().toLocal8Bit(), url}));
    QCOMPARE(passed, given);
    // Nothing a shell would have run: no file appeared in the program's folder.
    QCOMPARE(QDir(program.Folder()).entryList(QDir::Files), QStringList{QStringLiteral("tarnlook")});
}

void TestTarnpane::programRunsDetached() {
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder().toLocal8Bit());

    // A descriptor of ours that would stay open across exec.
    const int opened = open("/dev/null", O_RDONLY);
    // dup2 leaves close-on-exec off on the new descriptor, so 57 would pass into the program
    // unless the library closes it. A fixed, high number is easy to tell from the low ones that a
    // program opens for itself.
    const int inherited = dup2(opened, 57);
    close(opened);
    QCOMPARE(inherited, 57);

    tarnpane::clsIEHandle().Lookuy("http://example.com/");
    // Closed after the call and not before: the descriptor has to be open while the program is
    // being started, or its absence there would prove nothing.
    close(inherited);

    QVERIFY(!program.WaitForStart().isEmpty());
    const QByteArray how = program.How();
    QVERIFY2(how.contains("stdin=/dev/null\n"), how.constData());
    QVERIFY2(how.contains("stdout=/dev/null\n"), how.constData());
    // A session other than ours means the program has left the test's session. The line end after
    // the number keeps session 12 from matching 123, and the blanks in the next check keep 57 from
    // matching 157 or 570.
    QVERIFY2(!how.contains("session=" + QByteArray::number(getsid(0)) + "\n"), how.constData());
    QVERIFY2(!how.contains(" " + QByteArray::number(inherited) + " "), how.constData());
    // The program is no child of ours: nothing is left to reap.
    QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1);
    // With WNOHANG, waitpid gives 0 while a child still runs and its pid once it has ended. A
    // result of -1 with ECHILD therefore rules out a running child as well as an unreaped one.
    QCOMPARE(errno, ECHILD);
}

void TestTarnpane::missingProgramIsAnErrorOfTheCall_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("no such file") << QStringLiteral("missing");
    QTest::newRow("not executable") << QStringLiteral("not executable");
    QTest::newRow("no such folder") << QStringLiteral("no folder");
}

// The three cases break the start at different points: the file is gone, the file lacks the
// execute permission, or its folder does not exist. Each must surface as an exception from the
// call itself, naming the full path that was tried.
void TestTarnpane::missingProgramIsAnErrorOfTheCall() {
    QFETCH(QString, what);
    TemporaryHiveHome home;
    StandInTarnlook program;
    QString folder = program.Folder();
    if (what == QLatin1String("missing"))
        QVERIFY(QFile::remove(program.ProgramPath()));
    else if (what == QLatin1String("not executable"))
        QVERIFY(QFile::setPermissions(program.ProgramPath(), QFile::ReadOwner | QFile::WriteOwner));
    else
        folder += QStringLiteral("/nowhere");
    SetInstallPath(folder.toLocal8Bit());

    try {
        tarnpane::clsIEHandle().Lookuy("http://example.com/");
        QFAIL("the call did not fail");
    } catch (const tarnpane::LookuyError &error) {
        QCOMPARE(error.Code(), TARNPANE_ERROR_CANNOT_START);
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(folder + QStringLiteral("/tarnlook")), qPrintable(message));
    }
    QVERIFY(program.Records().isEmpty());
}

void TestTarnpane::cInterfaceStartsAndReports() {
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder().toLocal8Bit());
    // Smaller than the error text on purpose, and filled with 'x' so that a write on success would
    // show.
    char error[16];
    std::memset(error, 'x', sizeof error);

    QCOMPARE(Tarnpane_Lookuy("http://example.com/c", error, sizeof error), TARNPANE_OK);
    QCOMPARE(program.WaitForStart(),
             QByteArrayList({program.ProgramPath().toLocal8Bit(), "http://example.com/c"}));
    QCOMPARE(error[0], 'x'); // untouched on success

    QVERIFY(QFile::remove(program.ProgramPath()));
    QCOMPARE(Tarnpane_Lookuy("http://example.com/c", error, sizeof error), TARNPANE_ERROR_CANNOT_START);
    // Of the 16 bytes one goes to the NUL, so 15 characters remain: "Tarnlook cannot".
    QCOMPARE(std::strlen(error), sizeof error - 1); // cut to fit, NUL-terminated
    QVERIFY(QByteArray("Tarnlook cannot be started: ").startsWith(error));
    // A null buffer of size 0 is allowed; the caller then gets the code without the text.
    QCOMPARE(Tarnpane_Lookuy("http://example.com/c", nullptr, 0), TARNPANE_ERROR_CANNOT_START);
}

void TestTarnpane::addressWithNulIsRefused() {
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder().toLocal8Bit());

    // The length 19 is 17 characters of address, the NUL and the 'b'. Without it the string would
    // end at the NUL. A program argument ends there too, so the program would get a shorter
    // address than the one given.
    QVERIFY_THROWS_EXCEPTION(tarnpane::LookuyError,
                             tarnpane::clsIEHandle().Lookuy(std::string("http://a.example/\0b", 19)));
    // A start is not seen at once, so a program started by mistake gets time to leave its record
    // before the check.
    QThread::msleep(100);
    QVERIFY(program.Records().isEmpty());
}

void TestTarnpane::fallbackIsTheInstalledProgramFolder() {
    QCOMPARE(QString::fromStdString(tarnpane::clsIEHandle::FallbackFolder()),
             QStringLiteral(TARNPANE_EXPECTED_FALLBACK));
}

QTEST_GUILESS_MAIN(TestTarnpane)
#include "tst_tarnpane.moc"
