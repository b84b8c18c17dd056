// tarnpane-host spoken to as a browser does: length-prefixed JSON on its standard input,
// answers read back from its standard output.

#include "registry/Hivelode.h"
#include "tests/support/TestPaths.h"
#include "tests/unit/hivelode/HiveTestSupport.h"
#include "tests/unit/tarnpane/StandInTarnlook.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cstdint>
#include <cstring>

#include <sys/resource.h>

using hivelode::hKey;
using hivelode::RegDataType;

namespace {

// Four bytes in the machine's own byte order, as native messaging wants them. On a little-endian
// machine 100 becomes 64 00 00 00 in hex.
QByteArray Length(std::uint32_t length) {
    QByteArray bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes;
}

// The length counts the bytes of the JSON and leaves out its own four, so "nonsense" makes 12
// bytes in all with a length of 8.
QByteArray Frame(const QByteArray &json) {
    return Length(std::uint32_t(json.size())) + json;
}

// QJsonDocument escapes quotes, backslashes and control characters. An address with a newline thus
// reaches the host as valid JSON, and the refusal comes from the check of the address and not from
// the parser.
QByteArray UrlFrame(const QString &url) {
    return Frame(QJsonDocument(QJsonObject{{QStringLiteral("url"), url}}).toJson(QJsonDocument::Compact));
}

// The defaults describe a failure. When Talk returns early because the host did not start or did
// not end, the exit code of -1 fails whichever test compares it.
struct Conversation {
    QStringList answers; // "ok", or the error text
    QByteArray leftover; // bytes after the last whole answer
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
};

// Runs one whole conversation: start the host, send the input, close its input, wait for its end,
// then cut its output into answers. QProcess keeps moving data both ways while it waits, so a
// large input and many answers do not block each other.
Conversation Talk(const QByteArray &input, const QString &program, const QProcessEnvironment &environment,
                  rlim_t addressSpace = 0) {
    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProgram(program);
    // A browser passes the origin of the calling extension as the first argument, so the host gets
    // one here too.
    host.setArguments({QStringLiteral("chrome-extension://hhnijpfkdjcojopadpjajgjadblicmmn/")});
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Zero means no limit. The modifier runs in the child before the host's program is loaded, so
    // the limit binds the host and leaves the test process alone.
    if (addressSpace != 0)
        host.setChildProcessModifier([addressSpace] {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        });
    host.start();
    Conversation conversation;
    if (!host.waitForStarted(5000))
        return conversation;
    host.write(input);
    // The channel closes once the pending input is written. The host then meets the end of its
    // input, which is what lets it finish.
    host.closeWriteChannel();
    // A host that hangs is killed and waited for, so that it does not outlive the test, and the
    // failing defaults are returned.
    if (!host.waitForFinished(20000)) {
        host.kill();
        host.waitForFinished();
        return conversation;
    }
    conversation.exitStatus = host.exitStatus();
    conversation.exitCode = host.exitCode();

    QByteArray output = host.readAllStandardOutput();
    while (output.size() >= 4) {
        std::uint32_t length;
        std::memcpy(&length, output.constData(), sizeof length);
        // A partial answer stays in output and ends up in leftover. The 4 is taken from the size
        // and not added to length, since 4 + 4294967295 would wrap to 3 in 32 bits. Further down
        // the sum is fine, as length is known to fit the output by then.
        if (output.size() - 4 < qsizetype(length))
            break;
        const QJsonObject answer = QJsonDocument::fromJson(output.mid(4, length)).object();
        // Success must be exactly {"ok":true}, with no other member. A failure needs "ok" false
        // and a text in "error". Other shapes are kept as "malformed answer", so they show up in
        // the comparison and are not lost.
        if (answer.value(QStringLiteral("ok")) == QJsonValue(true) && answer.size() == 1)
            conversation.answers << QStringLiteral("ok");
        else if (answer.value(QStringLiteral("ok")) == QJsonValue(false) &&
                 answer.value(QStringLiteral("error")).isString())
            conversation.answers << answer.value(QStringLiteral("error")).toString();
        else
            conversation.answers << QStringLiteral("malformed answer: ") +
                                        QString::fromUtf8(output.mid(4, length));
        output.remove(0, 4 + length);
    }
    conversation.leftover = output;
    return conversation;
}

QString HostProgram() {
    return TestPaths::BinDir() + QStringLiteral("/tarnpane-host");
}

// The host is a process of its own, so it finds the hive written by the test through
// HIVELODE_HOME. The rest of the environment is handed on unchanged.
QProcessEnvironment EnvironmentFor(const TemporaryHiveHome &home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HIVELODE_HOME"), home.Path());
    return environment;
}

void SetInstallPath(const QString &folder) {
    hivelode::Registry.CreateNewKey(hKey::HKEY_LOCAL_MACHINE, "Software\\Tarnlook");
    hivelode::Registry.SetKeyValue(hKey::HKEY_LOCAL_MACHINE, "Software\\Tarnlook", "InstallPath",
                                   folder.toStdString(), RegDataType::REG_SZ);
}

// The URL each start of the stand-in received, once the expected number have started.
QSet<QByteArray> StartedUrls(const StandInTarnlook &program, qsizetype expected) {
    // With starts expected, the wait ends as soon as enough records exist, or after 5 seconds.
    // With none expected it lasts the full 60 ms, because a wrong start can only be ruled out by
    // giving it time to appear.
    QDeadlineTimer deadline(expected > 0 ? 5000 : 60);
    while (program.Records().size() < expected || (expected == 0 && !deadline.hasExpired())) {
        if (deadline.hasExpired())
            break;
        QThread::msleep(10);
    }
    // A set, because the programs run on their own and may leave their records in any order. Two
    // starts with the same address count as one entry.
    QSet<QByteArray> urls;
    QDir records(program.RecordFolder());
    for (const QString &name : program.Records()) {
        QFile file(records.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArrayList fields = file.readAll().split('\0');
        // $0, the one argument, and the empty piece after the last NUL.
        urls.insert(fields.size() == 3 ? fields.at(1) : "wrong argument count: " + file.readAll());
    }
    return urls;
}

// Fills whole 4-byte words, so size must be a multiple of 4 or the last bytes stay uninitialised.
// A given seed yields the same bytes on each run, which keeps a failure repeatable.
QByteArray Garbage(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QString Repeat(const QString &piece, qsizetype times) {
    return piece.repeated(times);
}

const QString kPrefix = QStringLiteral("http://example.com/");

} // namespace

class TestTarnpaneHost : public QObject {
    Q_OBJECT

private slots:
    void conversation_data();
    void conversation();
    void garbageIsRefusedWithoutACrash_data();
    void garbageIsRefusedWithoutACrash();
    void hugeLengthIsRefusedWithoutAllocating();
    void programThatCannotStartIsReported();
    void missingRegistryLibraryIsReported();
};

void TestTarnpaneHost::conversation_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("answers"); // "ok" or a piece of the error
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<int>("exitCode");

    const QStringList none;
    // The prefix has 19 characters, so 2029 letters fill the address up to exactly 2048, the
    // longest one accepted.
    const QString longest = kPrefix + Repeat(QStringLiteral("a"), 2048 - kPrefix.size());
    // 19 + 2028 + 1 characters make 2048 again, but they are 4079 bytes in UTF-8 and 2049 units in
    // the QString, where the last character takes two. A host that counted bytes or units would
    // refuse this address.
    const QString longestWide =
        kPrefix + Repeat(QStringLiteral("é"), 2048 - kPrefix.size() - 1) + QStringLiteral("😀");

    QTest::newRow("http") << UrlFrame(QStringLiteral("http://www.example.com/page?q=1")) << QStringList{"ok"}
                          << QStringList{"http://www.example.com/page?q=1"} << 0;
    QTest::newRow("https, any letter case") << UrlFrame(QStringLiteral("HTTPS://Example.COM/"))
                                            << QStringList{"ok"} << QStringList{"HTTPS://Example.COM/"} << 0;
    QTest::newRow("two in one conversation")
        << UrlFrame(QStringLiteral("http://a.example/")) + UrlFrame(QStringLiteral("https://192.0.2.7/x"))
        << QStringList{"ok", "ok"} << QStringList{"http://a.example/", "https://192.0.2.7/x"} << 0;
    QTest::newRow("json with blanks and escapes")
        << Frame(" { \"url\" : \"http:\\/\\/example.com\\/\\u0061\" } ") << QStringList{"ok"}
        << QStringList{"http://example.com/a"} << 0;
    QTest::newRow("2048 characters") << UrlFrame(longest) << QStringList{"ok"} << QStringList{longest} << 0;
    QTest::newRow("2048 characters, more bytes")
        << UrlFrame(longestWide) << QStringList{"ok"} << QStringList{longestWide} << 0;
    QTest::newRow("2049 characters") << UrlFrame(longest + QLatin1Char('a'))
                                     << QStringList{"longer than 2048 characters"} << none << 0;
    QTest::newRow("no input") << QByteArray() << QStringList() << none << 0;
    QTest::newRow("length 0, then a good one")
        << Length(0) + UrlFrame(QStringLiteral("http://b.example/")) << QStringList{"empty", "ok"}
        << QStringList{"http://b.example/"} << 0;
    // The text has 27 bytes where 100 are announced. The input ends inside a message, so after the
    // answer the host exits with 1; a complete message that is refused leaves the exit code at 0.
    QTest::newRow("length larger than the data")
        << Length(100) + QByteArray("{\"url\":\"http://c.example/\"}")
        << QStringList{"cut short: 27 of 100 bytes"} << none << 1;
    QTest::newRow("length cut short")
        << QByteArray("\x05\x00", 2) << QStringList{"cut short: 2 of 4 bytes"} << none << 1;
    // The host must read past exactly the 1048576 bytes of the refused message. If it skipped more
    // or fewer, the next length would be read from the wrong place and the good address would be
    // lost.
    QTest::newRow("over the limit, skipped, then a good one")
        << Length(1024 * 1024) + Garbage(1024 * 1024, 7) + UrlFrame(QStringLiteral("http://d.example/"))
        << QStringList{"longer than the 65536 allowed", "ok"} << QStringList{"http://d.example/"} << 0;
    QTest::newRow("invalid json") << Frame("{\"url\": \"http://e.example/\"") << QStringList{"not valid JSON"}
                                  << none << 0;
    // The bytes FF and FE occur nowhere in valid UTF-8, so the message must be refused as a whole
    // and not passed on with replaced characters.
    QTest::newRow("invalid utf-8") << Frame("{\"url\": \"http://e.example/\xff\xfe\"}")
                                   << QStringList{"not valid JSON"} << none << 0;
    QTest::newRow("array") << Frame("[\"http://e.example/\"]") << QStringList{"object with \"url\" alone"}
                           << none << 0;
    // Unlike the array above, a bare string counts as invalid JSON and not as the wrong kind of
    // value.
    QTest::newRow("string") << Frame("\"http://e.example/\"") << QStringList{"not valid JSON"} << none << 0;
    QTest::newRow("another member too") << Frame("{\"url\": \"http://e.example/\", \"x\": 1}")
                                        << QStringList{"object with \"url\" alone"} << none << 0;
    QTest::newRow("no url") << Frame("{\"uri\": \"http://e.example/\"}")
                            << QStringList{"object with \"url\" alone"} << none << 0;
    QTest::newRow("url not a string")
        << Frame("{\"url\": 5}") << QStringList{"must be a string"} << none << 0;
    QTest::newRow("url null") << Frame("{\"url\": null}") << QStringList{"must be a string"} << none << 0;
    // Near misses stand among the other schemes: a single slash, a scheme that merely begins with
    // http, and a leading blank, which must not be trimmed away. An empty address belongs here
    // too, unlike an empty message, which has an answer of its own.
    for (const char *url : {"ftp://e.example/", "file:///etc/passwd", "javascript:alert(1)",
                            "chrome://settings/", "http:/e.example/", "httpx://e.example/",
                            " http://e.example/", "e.example", "moz-extension://x/", ""})
        QTest::addRow("not http: '%s'", url)
            << UrlFrame(QString::fromUtf8(url)) << QStringList{"not an http or https address"} << none << 0;
    for (const char *url : {"http://", "https:///path", "http://?q", "http://#top"})
        QTest::addRow("no host: '%s'", url)
            << UrlFrame(QString::fromUtf8(url)) << QStringList{"names no host"} << none << 0;
    QTest::newRow("newline") << UrlFrame(QStringLiteral("http://e.example/\nx"))
                             << QStringList{"control character"} << none << 0;
    // Four messages give four answers in the order sent, and the last address still starts the
    // program with its shell characters unchanged.
    QTest::newRow("refused ones do not end the conversation")
        << Frame("nonsense") + Length(0) + UrlFrame(QStringLiteral("ftp://x/")) +
               UrlFrame(QStringLiteral("http://f.example/$(touch x);'\"`"))
        << QStringList{"not valid JSON", "empty", "not an http or https address", "ok"}
        << QStringList{"http://f.example/$(touch x);'\"`"} << 0;
}

void TestTarnpaneHost::conversation() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, started);
    QFETCH(int, exitCode);
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder());

    const Conversation result = Talk(input, HostProgram(), EnvironmentFor(home));

    QCOMPARE(result.exitStatus, QProcess::NormalExit);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY(result.leftover.isEmpty());
    // Comes before the loop, which reads both lists by the same index.
    QCOMPARE(result.answers.size(), answers.size());
    // An expected "ok" has to match exactly, while an expected error needs only to occur within
    // the answer.
    for (qsizetype i = 0; i < answers.size(); ++i)
        QVERIFY2(answers[i] == QLatin1String("ok") ? result.answers[i] == QLatin1String("ok")
                                                   : result.answers[i].contains(answers[i]),
                 qPrintable(result.answers[i] + QStringLiteral(" <> ") + answers[i]));
    QSet<QByteArray> expected;
    for (const QString &url : started)
        expected.insert(url.toUtf8());
    QCOMPARE(StartedUrls(program, started.size()), expected);
}

void TestTarnpaneHost::garbageIsRefusedWithoutACrash_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("1 MiB of random bytes") << Garbage(1024 * 1024, 1);
    QTest::newRow("1 MiB of random bytes, other seed") << Garbage(1024 * 1024, 2);
    // Small lengths, so that many messages of garbage are read and judged.
    QByteArray framed;
    QRandomGenerator generator(3);
    while (framed.size() < 1024 * 1024) {
        // The upper bound is excluded, so sizes run from 1 to 299. Garbage is asked for four bytes
        // more and then cut: for 7 it makes 11, fills 8 and keeps 7, so no uninitialised byte is
        // sent.
        const qsizetype size = generator.bounded(1, 300);
        framed += Frame(Garbage(size + 4, generator.generate()).left(size));
    }
    QTest::newRow("1 MiB of small framed garbage") << framed;
    // Each message is 9 + 60000 bytes, below the limit of 65536, so it is read and parsed and not
    // skipped. With their lengths, 17 of them come to 1020221 bytes.
    QTest::newRow("1 MiB of almost JSON")
        << Frame(QByteArray("{\"url\": \"") + QByteArray(60000, '[')).repeated(17);
}

void TestTarnpaneHost::garbageIsRefusedWithoutACrash() {
    QFETCH(QByteArray, input);
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder());

    const Conversation result = Talk(input, HostProgram(), EnvironmentFor(home));

    QCOMPARE(result.exitStatus, QProcess::NormalExit);
    // Either code is right: 0 if the garbage happens to end between two messages, 1 if it ends
    // inside one. What counts is a normal exit.
    QVERIFY(result.exitCode == 0 || result.exitCode == 1);
    QVERIFY(!result.answers.isEmpty());
    QVERIFY(result.leftover.isEmpty());
    for (const QString &answer : result.answers)
        QVERIFY2(answer != QLatin1String("ok") && !answer.startsWith(QLatin1String("malformed")),
                 qPrintable(answer));
    QVERIFY(StartedUrls(program, 0).isEmpty());
}

void TestTarnpaneHost::hugeLengthIsRefusedWithoutAllocating() {
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder());
    // With 256 MiB of address space a buffer of the declared 4 GiB cannot be had; the
    // sanitizers reserve more than that for themselves, so they run without the limit.
#if defined(__SANITIZE_ADDRESS__)
    const rlim_t limit = 0;
#else
    const rlim_t limit = 256 * 1024 * 1024;
#endif

    // Announces 4294967295 bytes, the largest length that four bytes can hold, and sends six.
    const Conversation result =
        Talk(Length(0xFFFFFFFFu) + "{\"url\"", HostProgram(), EnvironmentFor(home), limit);

    QCOMPARE(result.exitStatus, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1); // the input ended inside the skipped message
    // One answer in all: the refusal for size has been given, and the early end of the skipped
    // message adds no second one.
    QCOMPARE(result.answers, QStringList{"the message of 4294967295 bytes is longer than the 65536 allowed"});
    QVERIFY(StartedUrls(program, 0).isEmpty());
}

void TestTarnpaneHost::programThatCannotStartIsReported() {
    TemporaryHiveHome home;
    // The folder exists but holds no program, so the start itself fails. The host must report that
    // as an answer and still end with 0, since the message was whole.
    QTemporaryDir empty;
    SetInstallPath(empty.path());

    const Conversation result =
        Talk(UrlFrame(QStringLiteral("http://g.example/")), HostProgram(), EnvironmentFor(home));

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.answers.size(), 1);
    QVERIFY2(result.answers[0].startsWith(QStringLiteral("Tarnlook cannot be started: ") + empty.path() +
                                          QStringLiteral("/tarnlook: No such file")),
             qPrintable(result.answers[0]));
}

// The host and the handler library copied to a folder without Hivelode.
void TestTarnpaneHost::missingRegistryLibraryIsReported() {
    TemporaryHiveHome home;
    StandInTarnlook program;
    SetInstallPath(program.Folder());
    QTemporaryDir alone;
    // QFile::copy keeps the permissions, so the copied host stays executable.
    for (const QString &file : {QStringLiteral("tarnpane-host"), QStringLiteral("libtarnpane.so")})
        QVERIFY(QFile::copy(TestPaths::BinDir() + QLatin1Char('/') + file, alone.filePath(file)));
    QProcessEnvironment environment = EnvironmentFor(home);
    // Replaces an inherited search path, which could otherwise lead the loader to a folder that
    // does hold the registry library.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), alone.path());

    const Conversation result = Talk(UrlFrame(QStringLiteral("http://h.example/")),
                                     alone.filePath(QStringLiteral("tarnpane-host")), environment);

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.answers.size(), 1);
    // Expects an answer and not a failure of the loader, so the library must be looked for while
    // the host runs. The path in the text shows that it was sought beside the copied files.
    QVERIFY2(result.answers[0].startsWith(QStringLiteral("the registry library cannot be loaded: ")) &&
                 result.answers[0].contains(alone.filePath(QStringLiteral("libhivelode.so"))),
             qPrintable(result.answers[0]));
    QVERIFY(StartedUrls(program, 0).isEmpty());
}

QTEST_GUILESS_MAIN(TestTarnpaneHost)
#include "tst_tarnpane_host.moc"
