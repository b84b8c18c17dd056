/*
 * Starts the built command-line tool as a child process and checks what a caller sees: exit
 * status, standard output, standard error and the hive file left on disk. Rows from the data
 * functions give arguments and expected results; the test bodies seed a temporary store, run the
 * tool through one helper and compare. Some results are also read back in the test's own process
 * through the registry library, so tool and library have to agree on the same store. Throughout,
 * status 0 is success, 1 a failed operation or an Empty result, and 2 arguments the tool does not
 * accept.
 */
#include "registry/Hivelode.h"
#include "tests/support/TestPaths.h"
#include "tests/unit/hivelode/HiveTestSupport.h"

#include <QProcess>

#include <grp.h>

using namespace hivelode;

namespace {

// A run that never started, timed out or crashed keeps exitCode at -1, which no test expects, so
// it fails the first status check instead of passing for an ordinary failure.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString Tool() {
    return TestPaths::BinDir() + "/hivelode";
}

// Runs hivelode with the test's HIVELODE_HOME; unprivileged runs it as nobody when the
// test runs as root.
ToolRun RunTool(const QStringList &args, bool unprivileged = false) {
    // No environment is set on the process, so the child inherits the test's own, including the
    // store location.
    QProcess process;
    if (unprivileged && UnprivilegedScope::RunningAsRoot()) {
        // The modifier runs in the child after the fork and before the tool is executed. Only
        // async-signal-safe calls belong here, hence _exit rather than exit or a Qt message.
        process.setChildProcessModifier([] {
            const gid_t nobody = UnprivilegedScope::kNobody;
            // The order matters: setgroups and setgid need root's privileges, which setuid gives
            // up, so the user id goes last. Replacing the supplementary groups keeps root's groups
            // from still granting access. Status 99 matches none of the expected 0, 1 and 2, so a
            // failed drop shows up in the status check.
            if (setgroups(1, &nobody) != 0 || setgid(nobody) != 0 || setuid(UnprivilegedScope::kNobody) != 0)
                _exit(99);
        });
    }
    process.start(Tool(), args);
    ToolRun run;
    // The limit is 60 seconds. The exit code means nothing after a crash, so a process that did
    // not exit normally is returned with the defaults. QProcess kills a child that is still
    // running when it is destroyed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

const char *const kKey = "Software\\Tarnlook";

// The seed for most tests, which often compare the file with it byte for byte after a refused
// command. It must stay free of the names the rows treat as absent, such as "v", "Nope", "NAME"
// and "Upgrade". "Odd" has a zero byte inside its text, and "Count" has all 32 bits set, which
// reads back as -1.
const QByteArray kHive = "REGEDIT4\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software]\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n"
                         "\"NoExt\"=\"1\"\r\n"
                         "\"Odd\"=hex(1):61,00,62,00\r\n"
                         "\"Path\"=hex(2):25,48,4f,4d,45,25,00\r\n"
                         "\"Count\"=dword:ffffffff\r\n"
                         "\r\n";

} // namespace

// Qt Test runs the private slots as tests and calls a matching _data slot first, then the test
// once per row. A new data function therefore has to carry the exact name of its test plus _data.
class TestHivelodeTool : public QObject {
    Q_OBJECT
private slots:
    void query_data();
    void query();
    void setThenQuery_data();
    void setThenQuery();
    void keysAndExport();
    void failuresExitOne_data();
    void failuresExitOne();
    void rootNames_data();
    void rootNames();
    void badArgumentsExitTwo_data();
    void badArgumentsExitTwo();
    void help();
    void helpOnlyWhereAnOptionStands_data();
    void helpOnlyWhereAnOptionStands();
    void corruptHiveNamesTheLine_data();
    void corruptHiveNamesTheLine();
    void unwritableStore();
    void twoToolLoopsLoseNothing();
};

void TestHivelodeTool::query_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("text") << kKey << "NoExt" << 0 << QByteArray("1\n");
    // The length is given because a QByteArray built from the bare literal would stop at the first
    // NUL and hold only "a". The four bytes are a, NUL, b and the newline the tool adds.
    QTest::newRow("text with NULs, printed whole") << kKey << "Odd" << 0 << QByteArray("a\0b\n", 4);
    // The stored dword ffffffff is printed as a signed 32-bit number, so -1 and not 4294967295.
    QTest::newRow("number in decimal") << kKey << "Count" << 0 << QByteArray("-1\n");
    // Neither the key path nor the value name has to match the stored spelling in letter case.
    QTest::newRow("other letter case") << "software\\TARNLOOK"
                                       << "noext" << 0 << QByteArray("1\n");
    // An expandable string exists in the file but is reported just like a missing value: status 1
    // and no output.
    QTest::newRow("expandable text is Empty") << kKey << "Path" << 1 << QByteArray();
    QTest::newRow("missing value") << kKey << "Upgrade" << 1 << QByteArray();
    QTest::newRow("missing key") << "Software\\Other"
                                 << "NoExt" << 1 << QByteArray();
}

void TestHivelodeTool::query() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    const ToolRun run = RunTool({"query", "HKCU", key, value});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, QByteArray()); // an Empty result is told by the exit status alone
}

// A queried column that is empty means the query must find nothing. Stored empty text does not
// collide with that, because it prints as a lone newline.
void TestHivelodeTool::setThenQuery_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("setExit");
    QTest::addColumn<QByteArray>("stored"); // the line in the hive; empty: unchanged
    QTest::addColumn<QByteArray>("queried");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("text") << "REG_SZ"
                          << "abc" << 0 << QByteArray("\"v\"=\"abc\"") << QByteArray("abc\n") << QByteArray();
    QTest::newRow("empty text") << "REG_SZ"
                                << "" << 0 << QByteArray("\"v\"=\"\"") << QByteArray("\n") << QByteArray();
    QTest::newRow("number text stays text")
        << "REG_SZ"
        << "2.5" << 0 << QByteArray("\"v\"=\"2.5\"") << QByteArray("2.5\n") << QByteArray();
    // Together with the next row this pins rounding of halves to the even neighbour: 2.5 goes down
    // to 2 while 3.5 goes up to 4. Rounding halves up would store 3 for the first.
    QTest::newRow("2.5 stores 2") << "REG_DWORD"
                                  << "2.5" << 0 << QByteArray("\"v\"=dword:00000002") << QByteArray("2\n")
                                  << QByteArray();
    QTest::newRow("3.5 stores 4") << "REG_DWORD"
                                  << "3.5" << 0 << QByteArray("\"v\"=dword:00000004") << QByteArray("4\n")
                                  << QByteArray();
    // Negative numbers are stored in two's complement: 4294967296 - 5 = 4294967291, which is
    // fffffffb.
    QTest::newRow("negative") << "REG_DWORD"
                              << "-5" << 0 << QByteArray("\"v\"=dword:fffffffb") << QByteArray("-5\n")
                              << QByteArray();
    QTest::newRow("x is a type mismatch")
        << "REG_DWORD"
        << "x" << 1 << QByteArray() << QByteArray() << QByteArray("Type mismatch");
    // 99999999999 is numeric but does not fit in 32 bits, so it must be told apart from text that
    // is no number at all.
    QTest::newRow("too large overflows")
        << "REG_DWORD"
        << "99999999999" << 1 << QByteArray() << QByteArray() << QByteArray("Overflow");
}

void TestHivelodeTool::setThenQuery() {
    QFETCH(QString, type);
    QFETCH(QString, data);
    QFETCH(int, setExit);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, queried);
    QFETCH(QByteArray, message);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    // Data starting with "-" is data, not an option; --type may come anywhere.
    const ToolRun set = RunTool({"set", "--type", type, "HKCU", kKey, "v", data});
    QCOMPARE(set.exitCode, setExit);
    QCOMPARE(set.out, QByteArray());
    if (message.isEmpty()) {
        QCOMPARE(set.err, QByteArray());
        // Adding the line ending makes the match run to the end of the line, so a stored value
        // with extra characters after the expected ones does not pass.
        QVERIFY2(home.Read("HKEY_CURRENT_USER").contains(stored + "\r\n"), home.Read("HKEY_CURRENT_USER"));
    } else {
        QVERIFY2(set.err.startsWith("hivelode: " + message), set.err);
        // A conversion that fails must leave the whole hive as it was, not merely omit the new
        // value.
        QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
    }
    // This is a separate process, so the value can only come from what the first one saved. The
    // long root name is used here and the short one above, so both must lead to the same hive.
    const ToolRun query = RunTool({"query", "HKEY_CURRENT_USER", kKey, "v"});
    QCOMPARE(query.exitCode, queried.isEmpty() ? 1 : 0);
    QCOMPARE(query.out, queried);
}

// Starts from an empty store, so the commands build the hive themselves, and the expected text
// fixes the exact file format and the order of keys.
void TestHivelodeTool::keysAndExport() {
    TemporaryHiveHome home;
    // Creating the deep key also creates the levels above it. The set on Software\Tarnlook that
    // follows depends on this, since set refuses a key that does not exist.
    QCOMPARE(RunTool({"create", "HKCU", "Software\\Tarnlook\\Deep"}).exitCode, 0);
    QCOMPARE(RunTool({"set", "HKCU", kKey, "NoExt", "1", "--type=REG_SZ"}).exitCode, 0);
    // An empty value name addresses the key's default value, which the hive writes as @ instead of
    // a quoted name.
    QCOMPARE(RunTool({"set", "HKCU", "Software\\Tarnlook\\Deep", "", "d", "--type", "REG_SZ"}).exitCode, 0);
    QCOMPARE(RunTool({"set", "HKCU", kKey, "Upgrade", "7", "--type", "REG_DWORD"}).exitCode, 0);
    QCOMPARE(RunTool({"create", "HKCU", "Software\\Other"}).exitCode, 0);

    ToolRun run = RunTool({"export", "HKCU"});
    QCOMPARE(run.exitCode, 0);
    // An export of a whole root equals the stored file byte for byte. The literal below then shows
    // that keys are not in order of creation: Other was created last but comes before Tarnlook.
    QCOMPARE(run.out, home.Read("HKEY_CURRENT_USER"));
    QCOMPARE(run.out, QByteArray("REGEDIT4\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Other]\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n"
                                 "\"NoExt\"=\"1\"\r\n"
                                 "\"Upgrade\"=dword:00000007\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Tarnlook\\Deep]\r\n"
                                 "@=\"d\"\r\n\r\n"));

    QCOMPARE(RunTool({"delete-value", "HKCU", kKey, "Upgrade"}).exitCode, 0);
    QCOMPARE(RunTool({"delete-key", "HKCU", "Software\\Other"}).exitCode, 0);
    // The key is asked for in lower case, but the export prints the stored spelling. It covers the
    // key and what lies below it, without the parent Software.
    run = RunTool({"export", "HKCU", "software\\tarnlook"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("REGEDIT4\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n"
                                 "\"NoExt\"=\"1\"\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Tarnlook\\Deep]\r\n"
                                 "@=\"d\"\r\n\r\n"));
    // Reads through the library in this process, which must see what the separate tool processes
    // wrote.
    QCOMPARE(Registry.QueryValue(hKey::HKEY_CURRENT_USER, "Software\\Tarnlook\\Deep", ""), Variant("d"));

    // An empty root exports as the header alone.
    run = RunTool({"export", "HKLM"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("REGEDIT4\r\n\r\n"));
}

// These arguments are well formed, so the tool accepts them and the operation itself fails. That
// is why they give status 1 and a message rather than status 2 and a usage line.
void TestHivelodeTool::failuresExitOne_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("set below a missing key")
        << QStringList{"set", "HKCU", "Software\\Nope", "v", "1", "--type", "REG_SZ"}
        << QByteArray("the key HKEY_CURRENT_USER\\Software\\Nope does not exist");
    // Both the key and the data are bad here. The missing key has to be the one reported, so the
    // key is checked before "x" is converted to a number.
    QTest::newRow("set below a missing key, not a number")
        << QStringList{"set", "HKCU", "Software\\Nope", "v", "x", "--type", "REG_DWORD"}
        << QByteArray("does not exist");
    QTest::newRow("delete a missing value")
        << QStringList{"delete-value", "HKCU", kKey, "Nope"} << QByteArray("has no value \"Nope\"");
    QTest::newRow("delete a missing key")
        << QStringList{"delete-key", "HKCU", "Software\\Nope"} << QByteArray("does not exist");
    // An empty key path stands for the root itself.
    QTest::newRow("delete the root") << QStringList{"delete-key", "HKCU", ""}
                                     << QByteArray("a root key cannot be deleted");
    QTest::newRow("export a missing key")
        << QStringList{"export", "HKCU", "Software\\Nope"} << QByteArray("does not exist");
    // After C++ escaping the path is Software\\X, with an empty level between the two backslashes.
    QTest::newRow("create with an empty level")
        << QStringList{"create", "HKCU", "Software\\\\X"} << QByteArray("is not a key path");
}

void TestHivelodeTool::failuresExitOne() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    const ToolRun run = RunTool(args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("hivelode: ") && run.err.contains(message), run.err);
    // A refused command must not rewrite the hive, not even with equivalent content in another
    // layout.
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
}

// Short, long and differently cased spellings of a root must all end in a file with the full
// upper-case name.
void TestHivelodeTool::rootNames_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("file");
    QTest::newRow("HKCU") << "HKCU"
                          << "HKEY_CURRENT_USER";
    QTest::newRow("hkcu") << "hkcu"
                          << "HKEY_CURRENT_USER";
    QTest::newRow("full name") << "HKEY_CURRENT_USER"
                               << "HKEY_CURRENT_USER";
    QTest::newRow("HKLM") << "HKLM"
                          << "HKEY_LOCAL_MACHINE";
    QTest::newRow("HKCR") << "HKCR"
                          << "HKEY_CLASSES_ROOT";
    QTest::newRow("HKU") << "HKU"
                         << "HKEY_USERS";
    QTest::newRow("HKCC") << "HKCC"
                          << "HKEY_CURRENT_CONFIG";
    QTest::newRow("HKEY_DYN_DATA") << "hkey_dyn_data"
                                   << "HKEY_DYN_DATA";
}

void TestHivelodeTool::rootNames() {
    QFETCH(QString, root);
    QFETCH(QString, file);
    TemporaryHiveHome home;
    QCOMPARE(RunTool({"create", root, "Software"}).exitCode, 0);
    // Comparing the whole list also shows that no second hive was created under the spelling that
    // was typed. The filter leaves out files that do not end in .reg.
    QCOMPARE(QDir(home.Path()).entryList({"*.reg"}), QStringList{file + ".reg"});
    QVERIFY(home.Read(file.toLatin1().constData()).contains("[" + file.toLatin1() + "\\Software]\r\n"));
}

// With no command or an unknown one the general usage is expected; once the command is known, its
// own usage line is. The expected texts are only the start of the line, so some rows stop early.
void TestHivelodeTool::badArgumentsExitTwo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("usage");
    const QByteArray general = "usage: hivelode query|set|create|delete-value|delete-key|export ROOT";
    const QByteArray set = "usage: hivelode set ROOT KEY VALUE DATA --type REG_SZ|REG_DWORD";
    QTest::newRow("nothing") << QStringList{} << general;
    QTest::newRow("unknown command") << QStringList{"get", "HKCU", kKey, "NoExt"} << general;
    QTest::newRow("unknown root") << QStringList{"query", "HKXX", kKey, "NoExt"}
                                  << QByteArray("usage: hivelode query ROOT KEY VALUE");
    // This root name is refused as an unknown one is, although it looks like the accepted long
    // names.
    QTest::newRow("no root 0x80000004 by name") << QStringList{"create", "HKEY_PERFORMANCE_DATA", "X"}
                                                << QByteArray("usage: hivelode create ROOT KEY");
    QTest::newRow("query too few") << QStringList{"query", "HKCU", kKey}
                                   << QByteArray("usage: hivelode query");
    QTest::newRow("query too many") << QStringList{"query", "HKCU", kKey, "a", "b"}
                                    << QByteArray("usage: hivelode query");
    QTest::newRow("set without --type") << QStringList{"set", "HKCU", kKey, "v", "1"} << set;
    QTest::newRow("set with another type")
        << QStringList{"set", "HKCU", kKey, "v", "1", "--type", "REG_BINARY"} << set;
    // The option is the last argument, so there is no word left to serve as its type.
    QTest::newRow("--type without a type") << QStringList{"set", "HKCU", kKey, "v", "1", "--type"} << set;
    QTest::newRow("--type on query") << QStringList{"query", "HKCU", kKey, "v", "--type", "REG_SZ"}
                                     << QByteArray("usage: hivelode query");
    QTest::newRow("unknown option") << QStringList{"create", "HKCU", kKey, "--force"}
                                    << QByteArray("usage: hivelode create ROOT KEY");
    QTest::newRow("export too many") << QStringList{"export", "HKCU", kKey, "x"}
                                     << QByteArray("usage: hivelode export ROOT [KEY]");
    QTest::newRow("delete-key without a key")
        << QStringList{"delete-key", "HKCU"} << QByteArray("usage: hivelode delete-key ROOT KEY");
}

void TestHivelodeTool::badArgumentsExitTwo() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, usage);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    const ToolRun run = RunTool(args);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("hivelode: "), run.err);
    // The leading newline requires the usage to start a line of its own after the message on the
    // first line.
    QVERIFY2(run.err.contains("\n" + usage), run.err);
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
    // Refused arguments must leave no new file in the store, whatever its extension. Hidden files
    // are not listed by this filter.
    QCOMPARE(QDir(home.Path()).entryList(QDir::Files), QStringList{"HKEY_CURRENT_USER.reg"});
}

void TestHivelodeTool::help() {
    // Runs before this test has created a store, because help does not depend on one.
    const ToolRun run = RunTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    for (const char *form :
         {"hivelode query ROOT KEY VALUE", "hivelode export ROOT [KEY]", "HKEY_CURRENT_USER (HKCU)"})
        QVERIFY2(run.out.contains(form), form);
    // After "--" it is a value like any other.
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    // The type is given before "--", and the two words after it fill VALUE and DATA. Without the
    // separator "--help" would be taken as the option.
    QCOMPARE(RunTool({"set", "HKCU", kKey, "--type", "REG_SZ", "--", "opt", "--help"}).exitCode, 0);
    QCOMPARE(Registry.QueryValue(hKey::HKEY_CURRENT_USER, kKey, "opt"), Variant("--help"));
}

// The rows separate a request for help from the same word used as an argument. "-h" asks for help
// only as the command or in place of ROOT; after ROOT it is ordinary text, just as "-5" is valid
// data. "--help" remains an option after ROOT, unless another option takes it as its own argument.
void TestHivelodeTool::helpOnlyWhereAnOptionStands_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("helpShown");
    QTest::addColumn<QByteArray>("value"); // what NAME in Software\Tarnlook holds after
    QTest::newRow("-h as the command") << QStringList{"-h"} << 0 << true << QByteArray("<missing>");
    QTest::newRow("-h as ROOT") << QStringList{"set", "-h"} << 0 << true << QByteArray("<missing>");
    QTest::newRow("--help after ROOT")
        << QStringList{"query", "HKCU", "--help"} << 0 << true << QByteArray("<missing>");
    // The command is complete without the last word, yet asking for help must stop it from writing
    // anything.
    QTest::newRow("--help after the arguments")
        << QStringList{"set", "HKCU", kKey, "NAME", "x", "--type", "REG_SZ", "--help"} << 0 << true
        << QByteArray("<missing>");
    QTest::newRow("-h as DATA") << QStringList{"set", "HKCU", kKey, "NAME", "-h", "--type", "REG_SZ"} << 0
                                << false << QByteArray("-h");
    QTest::newRow("-h as DATA after --type")
        << QStringList{"set", "HKCU", kKey, "NAME", "--type", "REG_SZ", "-h"} << 0 << false
        << QByteArray("-h");
    // Status 1 shows that "-h" was looked up as a value name and not found.
    QTest::newRow("-h as VALUE") << QStringList{"query", "HKCU", kKey, "-h"} << 1 << false
                                 << QByteArray("<missing>");
    // Here "-h" is taken as a key path, and the set fails because no such key exists.
    QTest::newRow("-h as KEY") << QStringList{"set", "HKCU", "-h", "NAME", "x", "--type", "REG_SZ"} << 1
                               << false << QByteArray("<missing>");
    // "--type" takes the next word whatever it is, so "--help" becomes an unknown type and gives
    // status 2.
    QTest::newRow("--help as the type") << QStringList{"set", "HKCU", kKey, "NAME", "x", "--type", "--help"}
                                        << 2 << false << QByteArray("<missing>");
}

void TestHivelodeTool::helpOnlyWhereAnOptionStands() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, helpShown);
    QFETCH(QByteArray, value);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    const ToolRun run = RunTool(args);
    QCOMPARE(run.exitCode, exitCode);
    // Usage shown on request goes to standard output, while usage after an error goes to standard
    // error. Finding this line in the output therefore means that help was really given.
    QCOMPARE(run.out.contains("usage: hivelode query ROOT KEY VALUE"), helpShown);
    if (!helpShown)
        QCOMPARE(run.out, QByteArray());
    const Variant stored = Registry.QueryValue(hKey::HKEY_CURRENT_USER, kKey, "NAME");
    // The marker stands for any result that is not a string, which includes the Empty one for a
    // missing value.
    QCOMPARE(stored.IsString() ? QByteArray::fromStdString(stored.String()) : QByteArray("<missing>"), value);
    if (value == "<missing>")
        QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
}

// Covers commands that read and commands that write. Even deleting the key that contains the bad
// line must be refused.
void TestHivelodeTool::corruptHiveNamesTheLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("query") << QStringList{"query", "HKCU", kKey, "NoExt"};
    QTest::newRow("set") << QStringList{"set", "HKCU", kKey, "NoExt", "0", "--type", "REG_SZ"};
    QTest::newRow("create") << QStringList{"create", "HKCU", "Software\\New"};
    QTest::newRow("delete-value") << QStringList{"delete-value", "HKCU", kKey, "NoExt"};
    QTest::newRow("delete-key") << QStringList{"delete-key", "HKCU", kKey};
    QTest::newRow("export") << QStringList{"export", "HKCU"};
}

void TestHivelodeTool::corruptHiveNamesTheLine() {
    QFETCH(QStringList, args);
    TemporaryHiveHome home;
    const QByteArray corrupt =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n\"NoExt\"=\"1\"\r\n"
        "\"Upgrade\"=dword:zz\r\n";
    home.Write("HKEY_CURRENT_USER", corrupt);
    const ToolRun run = RunTool(args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    const QByteArray expected =
        "hivelode: " + home.HiveFile("HKEY_CURRENT_USER").toLocal8Bit() + ", line 5: ";
    QVERIFY2(run.err.startsWith(expected), run.err);
    QVERIFY2(run.err.contains("the file is left as it is"), run.err);
    // The damaged file has to survive byte for byte, so that it can still be repaired by hand.
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), corrupt);
}

// Checks that a store without write permission can still be read and that the writing commands
// fail with a clear message.
void TestHivelodeTool::unwritableStore() {
    TemporaryHiveHome home;
    const QByteArray machine = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tarnlook]\r\n"
                               "\"InstallPath\"=\"/opt/tarnlook\"\r\n\r\n";
    home.Write("HKEY_LOCAL_MACHINE", machine);
    const bool root = UnprivilegedScope::RunningAsRoot();
    // Root ignores permission bits, so under root the modes stay normal and the tool runs as
    // nobody, who gets only the read bits for others. Otherwise the tool runs as the owner, and
    // the write bits are removed instead. The directory is restricted as well as the file, since a
    // file in a writable directory can be replaced by renaming another over it. The hive has to be
    // written before this.
    QCOMPARE(::chmod(home.Path().toLocal8Bit().constData(), root ? 0755 : 0555), 0);
    QCOMPARE(::chmod(home.HiveFile("HKEY_LOCAL_MACHINE").toLocal8Bit().constData(), root ? 0644 : 0444), 0);

    ToolRun run = RunTool({"query", "HKLM", kKey, "InstallPath"}, true);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("/opt/tarnlook\n"));
    const QStringList writes[] = {
        {"set", "HKLM", kKey, "InstallPath", "/tmp/x", "--type", "REG_SZ"},
        {"create", "HKLM", "Software\\New"},
        {"delete-value", "HKLM", kKey, "InstallPath"},
        {"delete-key", "HKLM", kKey},
    };
    for (const QStringList &args : writes) {
        run = RunTool(args, true);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("may not be written by this user"), run.err);
    }
    QCOMPARE(home.Read("HKEY_LOCAL_MACHINE"), machine);
    // Gives the owner write access to the directory again, without which an ordinary user could
    // not remove the files in it.
    QCOMPARE(::chmod(home.Path().toLocal8Bit().constData(), 0700), 0);
}

// Two shells each start the tool 150 times against the same hive. Every set has to keep what the
// other loop has just saved; if two runs read the same state and both wrote it back, one value
// would vanish.
void TestHivelodeTool::twoToolLoopsLoseNothing() {
    TemporaryHiveHome home;
    // The key must exist before the loops start, because set fails below a missing key.
    QCOMPARE(RunTool({"create", "HKCU", "Software\\Race"}).exitCode, 0);
    constexpr int count = 150;
    // With sh -c, the first word after the script becomes $0 and the next $1, so $0 is the tool
    // and $1 the prefix. The names are A0 to A149 and B0 to B149, each holding its own name as
    // data. A single failed set ends the loop with status 1.
    const QString loop =
        QStringLiteral("i=0; while [ $i -lt %1 ]; do "
                       "\"$0\" set HKCU 'Software\\Race' \"$1$i\" \"$1$i\" --type REG_SZ || exit 1; "
                       "i=$((i+1)); done")
            .arg(count);
    QProcess first, second;
    first.start("/bin/sh", {"-c", loop, Tool(), "A"});
    // Both loops are started before either is waited for; otherwise they would run one after the
    // other and never compete.
    second.start("/bin/sh", {"-c", loop, Tool(), "B"});
    QVERIFY(first.waitForFinished(300000));
    QVERIFY(second.waitForFinished(300000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    for (const char *prefix : {"A", "B"})
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i);
            // Reading after both loops have ended checks all 300 values, and data equal to the
            // name would reveal a value stored under the wrong one.
            QCOMPARE(Registry.QueryValue(hKey::HKEY_CURRENT_USER, "Software\\Race", name), Variant(name));
        }
    // B149 is the last name of the second loop, so this literal has to follow any change to count.
    const ToolRun run = RunTool({"query", "HKCU", "Software\\Race", "B149"});
    QCOMPARE(run.out, QByteArray("B149\n"));
}

// The generated main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestHivelodeTool)
#include "tst_hivelode_tool.moc"
