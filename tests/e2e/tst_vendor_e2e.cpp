/*
 * Runs the vendor downloads and the upgrade check end to end over HTTP on port 80 of localhost,
 * through the download classes, the main window, the manual check dialog and the command line
 * program. The server is either nginx over an assembled, signed site or a scripted one that plays
 * raw replies; both need the same port, so one has to be gone before the other starts. A test
 * typically puts a known old table on disk, starts a client, lets the event loop run until the
 * client reports an outcome, then compares files, menus, messages and log lines. Stored settings
 * are emptied before each test function and data row.
 */
#include "main/common/Settings.h"
#include "main/lookup/ExtensionTable.h"
#include "main/vendor/DataFileDownload.h"
#include "main/vendor/ServicesDownload.h"
#include "main/vendor/ServicesFile.h"
#include "main/vendor/UpgradeCheck.h"
#include "main/vendor/UpgradeSettings.h"
#include "main/vendor/VendorKey.h"
#include "main/vendor/frmUpgrade.h"
#include "main/window/MainMenu.h"
#include "main/window/VendorServices.h"
#include "registry/Hivelode.h"
#include "tests/gui/MainWindowHarness.h"
#include "tests/support/BatchTestKit.h"
#include "tests/support/CliRun.h"
#include "tests/support/FakeWhoisServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/SigningKey.h"
#include "tests/support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using platform::Prompter;

namespace {

// Both kinds of server answer on the loopback address, so this name reaches whichever is up. It
// also appears in expected texts: the Host header, the log lines and the address the browser is
// sent to.
const QString kVendorHost = QStringLiteral("localhost");
// Version 1 with a single entry. Tests that expect a refusal compare the file with these exact
// bytes, and cliUpdate expects "version 1" and "1 ->" entries from it, so a change here has to be
// carried over there.
const QByteArray kOldTable = "#1\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/%{DOMAIN}\r\n";

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves that
// the file exists.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY leaves just this helper: the test is marked failed, but the caller goes on.
// Truncate matters when shorter content replaces longer, as no tail of the old content may stay.
// The file is closed, and so flushed, when it goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The vendor site as the project ships it, assembled in a temporary folder, its data
// files signed with a key pair of the test's own, and served by nginx with the shipped
// locations on port 80 of localhost.
struct VendorSite {
    // Members are destroyed in reverse order, so nginx goes first and the folder it serves is
    // removed last. Keep the server declared after the folder.
    QTemporaryDir dir;
    SigningKey key;
    std::unique_ptr<NginxServer> nginx;

    // A subfolder, so that the private key written by Start() lies beside the served root and not
    // inside it.
    QString Root() const { return dir.filePath(QStringLiteral("site")); }
    QString File(const QString &relative) const { return QDir(Root()).filePath(relative); }
    QString PublicKey() const { return key.PublicBase64(); }
    // The decoded key, as DataFileDownload takes it; the settings and the command line take the
    // base64 text from PublicKey().
    std::optional<QByteArray> KeyBytes() const { return VendorKey::Decode(key.PublicBase64()); }

    // Order matters: the script signs with the PEM file, so the key is written first, and nginx
    // serves what the script has assembled. The key pair exists from construction on, so a test
    // can hand out the public key long before it calls this. The first failing step ends it with
    // false.
    bool Start() {
        const QString pem = dir.filePath(QStringLiteral("vendor-private.pem"));
        if (!key.WritePrivatePem(pem))
            return false;
        QProcess assemble;
        assemble.start(TestPaths::SourceDir() + QStringLiteral("/scripts/assemble-vendor-site.sh"),
                       {Root(), pem});
        // A script that cannot be started or takes over ten seconds fails the first condition; one
        // that ends with an error fails the second.
        if (!assemble.waitForFinished(10000) || assemble.exitCode() != 0)
            return false;
        nginx = std::make_unique<NginxServer>(Root());
        // Includes the shipped configuration from the source tree instead of a copy, so the tests
        // exercise the very locations that are delivered.
        nginx->SetServerDirectives("include " + TestPaths::SourceDir().toUtf8() +
                                   "/vendor-site/server.conf;");
        if (!nginx->Start()) {
            qWarning() << nginx->ErrorText();
            return false;
        }
        return true;
    }
    // Announces a revision: 231 is written as the line "231" followed by a line holding the byte
    // 0xFF, which is not valid UTF-8. The checks still expect 231, so the number has to be taken
    // from the first line whatever follows it. Call it after Start(), which creates the folder.
    void SetRevision(int revision) {
        writeFile(File("tarnlook/version"), QByteArray::number(revision) + "\n\xff\n");
    }
    // Serves new content at a data file's path, signed by the site's key or not.
    void Serve(const QString &relative, const QByteArray &content, bool sign = true) {
        // With sign false the signature file is not touched: the one for the previous content
        // stays beside the new content and no longer matches it.
        writeFile(File(relative), content);
        if (sign)
            writeFile(File(relative + ".sig"), key.SignatureFile(content));
    }
};

// A plain HTTP reply with its length, as a scripted server sends it.
QByteArray reply(const QByteArray &body, const QByteArray &status = "HTTP/1.1 200 OK") {
    // The length is always that of the whole body given. Rows that cut or extend the result
    // afterwards therefore announce a length that differs from what is sent.
    return status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Counts this process's open descriptors through Linux's /proc. QDir::System is needed for sockets
// to be listed. Reading the folder takes a descriptor itself, but each call does so alike, so
// differences between two calls stay meaningful.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)
                   .size());
}

// What fetchTable saw: the final outcome, and how often the download asked for the table to be
// loaded again.
struct Fetched {
    DataFileDownload::Outcome outcome = DataFileDownload::Outcome::Running;
    int reloads = 0;
};

// Runs one table download to its end. The caller's loadedVersion is what the download compares
// with the served version; the file at target is not read for it, so a test can combine any
// version with any file content. On a timeout the outcome stays Running, which fails the caller's
// comparison.
Fetched fetchTable(const QString &target, const QString &loadedVersion, const std::optional<QByteArray> &key,
                   int timeoutMs = 10000) {
    Fetched fetched;
    // The reload callback just counts. Nothing is loaded, so the reported version stays the
    // caller's even after a replacement.
    DataFileDownload download(kVendorHost, target,
                              {[loadedVersion] { return loadedVersion; }, [&] { ++fetched.reloads; }}, key,
                              RetrySchedule(0));
    download.Start();
    if (!QTest::qWaitFor([&] { return download.Result() != DataFileDownload::Outcome::Running; }, timeoutMs))
        qWarning("the table fetch did not end");
    fetched.outcome = download.Result();
    return fetched;
}

} // namespace

// The test functions share port 80, the settings folder and one signing key, so they depend on
// running one after another in one process.
class TestVendorE2e : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Pointing the
    // registry at a temporary folder and deleting that folder means a test starts with no stored
    // values; the "no values yet" row and manualCheck's expected 0 rest on that.
    void init() {
        qputenv("HIVELODE_HOME", m_hive.path().toLocal8Bit());
        QDir(m_hive.path()).removeRecursively();
    }

    void dataFileReplacedOnlyByANewerVersion();
    void scriptedReplies_data();
    void scriptedReplies();
    void unreachableServerRetriesWithOneSocket();
    void servicesMenuFromFileAndDownload();
    void windowStartRefreshesTableAndServices();
    void windowLogsWhyATableIsNotTaken();
    void automaticCheck_data();
    void automaticCheck();
    void noticeWaitsUntilAllowed();
    void disableNotificationSwitch();
    void manualCheck_data();
    void manualCheck();
    void cliUpdate();

private:
    QTemporaryDir m_hive;
    // A member because two functions need the same pair: scriptedReplies_data signs with it, and
    // scriptedReplies hands its public half to the download. A key made in each function would
    // turn the replaced rows into unsigned ones.
    SigningKey m_key; // the vendor key of the scripted servers
};

// Fetches the same site four times with a different loaded version or key each time. The target is
// put back to the old table wherever the next step has to show that nothing was written.
void TestVendorE2e::dataFileReplacedOnlyByANewerVersion() {
    VendorSite site;
    QVERIFY(site.Start());
    QTemporaryDir program;
    const QString target = program.filePath(QStringLiteral("domains42.tlr"));
    writeFile(target, kOldTable);

    // Loading the shipped file directly gives its version, so the test needs no change when a
    // newer table ships.
    ExtensionTable served;
    served.LoadFile(site.File("tarnlook/domains42.tlr"));
    const Fetched newer = fetchTable(target, QStringLiteral("1"), site.KeyBytes());
    QCOMPARE(newer.outcome, DataFileDownload::Outcome::Replaced);
    QCOMPARE(newer.reloads, 1);
    // Byte for byte equality holds for a served file with CR LF line ends; a table with bare LF is
    // stored changed, as the first scripted reply shows.
    QCOMPARE(readFile(target), readFile(site.File("tarnlook/domains42.tlr")));

    // The same version again: nothing is written, nothing reloaded.
    writeFile(target, kOldTable);
    // The file on disk is old, but the version handed in equals the served one. The outcome shows
    // that the handed-in version decides.
    const Fetched same = fetchTable(target, served.DataFileVersion(), site.KeyBytes());
    QCOMPARE(same.outcome, DataFileDownload::Outcome::NotNewer);
    QCOMPARE(same.reloads, 0);
    QCOMPARE(readFile(target), kOldTable);

    // An empty loaded version counts as 0.
    QCOMPARE(fetchTable(target, QString(), site.KeyBytes()).outcome, DataFileDownload::Outcome::Replaced);
    // Each fetch asks for the table, then for its signature.
    QVERIFY(site.nginx->WaitForRequests(6));
    const QList<NginxServer::Request> requests = site.nginx->Requests();
    // Three fetches so far with two requests each make six: even positions are the table, odd ones
    // its signature. The fetch that ended as NotNewer asked for the signature too.
    for (int i = 0; i < 6; ++i) {
        const NginxServer::Request &request = requests.at(i);
        QCOMPARE(request.requestLine, i % 2 ? QByteArray("GET /tarnlook/domains42.tlr.sig HTTP/1.1")
                                            : QByteArray("GET /tarnlook/domains42.tlr HTTP/1.1"));
        QCOMPARE(request.host, QByteArray("localhost"));
    }

    // The same table under another key's signature is not taken.
    writeFile(target, kOldTable);
    SigningKey other;
    // Loaded version and served table are as in the first fetch, which replaced the file, so the
    // key alone makes the difference.
    QCOMPARE(fetchTable(target, QStringLiteral("1"), VendorKey::Decode(other.PublicBase64())).outcome,
             DataFileDownload::Outcome::Unsigned);
    QCOMPARE(readFile(target), kOldTable);
}

// Each row is a raw reply for the table, the way it is sent, a reply for the signature, and the
// expected end. An empty "written" means the old table must still be there. "problem" is the
// beginning of the expected text, and empty where the fetch succeeds.
void TestVendorE2e::scriptedReplies_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<QByteArray>("signature"); // the reply at the path + ".sig"
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("problem");

    // The same table with both kinds of line end: 45 bytes with LF, 47 with CR LF. Which of the
    // two is signed matters, since the signature covers the bytes as served.
    const QByteArray table = "#5\nzz\twhois.zz.test\tNo match\thttps://r.test/\n";
    const QByteArray crlf = "#5\r\nzz\twhois.zz.test\tNo match\thttps://r.test/\r\n";
    // Wraps the signature in a well-formed 200 reply, so rows using it differ in the signature's
    // content and not in how it is delivered.
    const auto signedBy = [](const SigningKey &key, const QByteArray &body) {
        return reply(key.SignatureFile(body));
    };
    const SigningKey &key = m_key;
    using O = DataFileDownload::Outcome;
    // Signed over the 45 bytes sent, yet stored as 47: the signature has to be checked before the
    // line ends are changed, or it would not hold.
    QTest::newRow("pieces of 20, bare LF body stored with CR LF")
        << reply(table) << 20 << true << signedBy(key, table) << int(O::Replaced) << crlf << QString();
    // The connection does not close, so the download has to finish on the announced length;
    // waiting for a close would run into the test's timeout.
    QTest::newRow("whole at length, server keeps the line open")
        << reply(crlf) << 40 << false << signedBy(key, crlf) << int(O::Replaced) << crlf << QString();
    // The first piece is "HTTP/1.", too short to tell a good status line from a bad one. A verdict
    // on the first piece alone would refuse this valid reply.
    QTest::newRow("status line cut in the first piece waits for the rest")
        << reply(crlf) << 7 << true << signedBy(key, crlf) << int(O::Replaced) << crlf << QString();
    // 47 bytes are announced and signed, and a second entry follows them. Taking it in would break
    // the signature, and the test also expects exactly one entry.
    QTest::newRow("more bytes than announced: the announced ones are the body")
        << reply(crlf).append("zz2\tforged.test\tX\thttps://f.test/\r\n") << 0 << false << signedBy(key, crlf)
        << int(O::Replaced) << crlf << QString();
    // Body, length and signature are good, so the protocol version in the status line is the sole
    // reason for the refusal.
    QTest::newRow("protocol 1.0 refused")
        << reply(crlf, "HTTP/1.0 200 OK") << 0 << true << signedBy(key, crlf) << int(O::Refused)
        << QByteArray() << "the reply is not an HTTP/1.1 200 reply";
    // A search for the 200 line anywhere in the reply would find the one in the header. The
    // signature fits the body "gone", so the refusal has to come from the real status line.
    QTest::newRow("not found carrying a 200 line in a header refused")
        << QByteArray("HTTP/1.1 404 Not Found\r\nX: HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ngone") << 0
        << true << signedBy(key, "gone") << int(O::Refused) << QByteArray()
        << "the reply is not an HTTP/1.1 200";
    // One byte above the limit of 4194304. Four body bytes are sent and the line stays open, so
    // the refusal has to follow from the announced length, without waiting for the body.
    QTest::newRow("over the length limit refused")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4194305\r\n\r\n#5\r\n") << 0 << false
        << QByteArray() << int(O::Refused) << QByteArray() << "the reply's body is longer than 4194304 bytes";
    // Announces 47 bytes and delivers 37 before closing. An orderly close must not pass for the
    // end of the body.
    QTest::newRow("cut short by a clean close")
        << reply(crlf).left(reply(crlf).size() - 10) << 0 << true << signedBy(key, crlf) << int(O::Refused)
        << QByteArray() << "the reply ended before its announced length";
    // The table arrives complete, but without a length the receiver could not tell it from a
    // shortened one, so it is refused all the same.
    QTest::newRow("no length: not known to be whole")
        << "HTTP/1.1 200 OK\r\n\r\n" + crlf << 0 << true << signedBy(key, crlf) << int(O::Refused)
        << QByteArray() << "the reply announces no length";
    // The table itself is fine. The reason the signature could not be fetched is passed on in
    // parentheses within the problem text.
    QTest::newRow("no signature") << reply(crlf) << 0 << true << reply("no", "HTTP/1.1 404 Not Found")
                                  << int(O::Unsigned) << QByteArray()
                                  << "no signature (the reply is not an HTTP/1.1 200 reply)";
    SigningKey other;
    // The version is far above the loaded 1 and the table is well formed, so nothing but the key
    // stands against it.
    QTest::newRow("signed by another key: #32767 not taken")
        << reply("#32767\r\nzz\tw.test\tX\thttps://r.test/\r\n") << 0 << true
        << signedBy(other, "#32767\r\nzz\tw.test\tX\thttps://r.test/\r\n") << int(O::Unsigned) << QByteArray()
        << "the signature does not hold for the vendor key";
    // The signature is a true one by the right key, but over the LF form, while the CR LF form is
    // served. A difference in line ends is enough to make it fail.
    QTest::newRow("signature of other bytes")
        << reply(crlf) << 0 << true << signedBy(key, table) << int(O::Unsigned) << QByteArray()
        << "the signature does not hold for the vendor key";
    QTest::newRow("signature text not base64")
        << reply(crlf) << 0 << true << reply("not a signature\n") << int(O::Unsigned) << QByteArray()
        << "the signature is not 64 bytes in base64 on one line";
    // From here on the signatures hold and the content is judged: a good signature does not by
    // itself make the bytes a table.
    QTest::newRow("signed, but not a data file")
        << reply("<html>hello</html>") << 0 << true << signedBy(key, "<html>hello</html>")
        << int(O::NotATable) << QByteArray() << "the first line is not";
    QTest::newRow("signed zero-entry table")
        << reply("#6\r\n") << 0 << true << signedBy(key, "#6\r\n") << int(O::NotATable) << QByteArray()
        << "the table has no entries";
    QTest::newRow("signed table with an inverted marker without text")
        << reply("#6\r\nzz\tw.test\t!\thttps://r.test/\r\n") << 0 << true
        << signedBy(key, "#6\r\nzz\tw.test\t!\thttps://r.test/\r\n") << int(O::NotATable) << QByteArray()
        << "line 2 has an inverted marker without text";
    // A repeated extension is no reason to refuse. Both lines are stored as served, while the
    // loaded table has one entry, with the server first.test.
    QTest::newRow("duplicate extension: the first line wins")
        << reply("#5\r\nzz\tfirst.test\tA\thttps://b.test/\r\nzz\tsecond.test\tA\thttps://b.test/\r\n") << 0
        << true
        << signedBy(key,
                    "#5\r\nzz\tfirst.test\tA\thttps://b.test/\r\nzz\tsecond.test\tA\thttps://b.test/\r\n")
        << int(O::Replaced)
        << QByteArray("#5\r\nzz\tfirst.test\tA\thttps://b.test/\r\nzz\tsecond.test\tA\thttps://b.test/\r\n")
        << QString();
}

// Plays one row against a real download and a real ExtensionTable, so a replacement is checked
// both on disk and in the reloaded table.
void TestVendorE2e::scriptedReplies() {
    QFETCH(QByteArray, text);
    QFETCH(int, pieceSize);
    QFETCH(bool, closeAfter);
    QFETCH(QByteArray, signature);
    QFETCH(int, outcome);
    QFETCH(QByteArray, written);
    QFETCH(QString, problem);

    FakeWhoisServer server;
    QVERIFY(server.Listen(QHostAddress(QStringLiteral("127.0.0.1")), 80));
    // Answers are chosen by request line, so the table and its signature get separate replies. The
    // piece size, and a pause that is set just when there are pieces, come from the row.
    server.SetAnswer("GET /tarnlook/domains42.tlr HTTP/1.1",
                     {text, pieceSize, pieceSize ? 20 : 0, 0, closeAfter});
    server.SetAnswer("GET /tarnlook/domains42.tlr.sig HTTP/1.1", {signature});
    QTemporaryDir program;
    const QString target = program.filePath(QStringLiteral("domains42.tlr"));
    writeFile(target, kOldTable);

    ExtensionTable table;
    table.LoadFile(target);
    // Both callbacks use the same table object: its version 1 is what the served version is
    // compared with, and a replacement loads the new file into it, which the checks below read.
    DataFileDownload download(kVendorHost, target,
                              {[&] { return table.DataFileVersion(); }, [&] { table.LoadFile(target); }},
                              VendorKey::Decode(m_key.PublicBase64()), RetrySchedule(0));
    download.Start();
    QTRY_VERIFY_WITH_TIMEOUT(download.Result() != DataFileDownload::Outcome::Running, 10000);
    QCOMPARE(int(download.Result()), outcome);
    QVERIFY2(download.Problem().startsWith(problem), qPrintable(download.Problem()));
    // An empty prefix fits any text, so the check above proves nothing for successful rows. This
    // one demands that they report no problem at all.
    QCOMPARE(download.Problem().isEmpty(), problem.isEmpty());
    QCOMPARE(readFile(target), written.isEmpty() ? kOldTable : written);
    if (!written.isEmpty()) {
        QCOMPARE(table.DataFileVersion(), QStringLiteral("5"));
        // The duplicate row is recognised by its server name; the other stored rows contain the
        // plain zz entry.
        QCOMPARE(table.Find(QStringLiteral("zz"))->Server(), written.contains("first.test")
                                                                 ? QStringLiteral("first.test")
                                                                 : QStringLiteral("whois.zz.test"));
        QCOMPARE(table.Count(), 1);
    }
    QCOMPARE(server.Queries().value(0), QByteArray("GET /tarnlook/domains42.tlr HTTP/1.1"));
    // The whole request is compared, including the upper-case HOST and the absence of further
    // headers. value(0) yields an empty array if nothing arrived, so the comparison fails instead
    // of reading out of range.
    QCOMPARE(server.Received().value(0),
             QByteArray("GET /tarnlook/domains42.tlr HTTP/1.1\r\nHOST: localhost\r\n\r\n"));
}

// Follows a single download object from refused connections to success, with the server started
// while it is still retrying.
void TestVendorE2e::unreachableServerRetriesWithOneSocket() {
    // Nothing listens on port 80: each attempt fails at once, and the next waits twice
    // as long as the one before, up to the longest wait (10 ms doubling to 80 ms here,
    // a second doubling to ten minutes in the program). Each failure is logged with its wait.
    QTemporaryDir program;
    const QString target = program.filePath(QStringLiteral("domains42.tlr"));
    writeFile(target, kOldTable);
    // Not started yet: it is here for its key, which the download needs now in order to accept
    // what this site serves later.
    VendorSite site;
    DataFileDownload download(kVendorHost, target, {[] { return QStringLiteral("1"); }, [] {}},
                              site.KeyBytes(), RetrySchedule(10, 80));
    QStringList lines;
    connect(&download, &DataFileDownload::LogLine, this, [&](const QString &line) { lines.append(line); });
    download.Start();
    QTRY_VERIFY_WITH_TIMEOUT(lines.size() >= 6, 5000);
    // Taken after six failures and compared 400 ms later. At 80 ms a wait that leaves room for
    // several more attempts, so a socket kept open by each would show. A difference of one is
    // allowed because an attempt may be under way at either moment.
    const int descriptors = openDescriptors();
    QTest::qWait(400);
    QVERIFY(qAbs(openDescriptors() - descriptors) <= 1);
    // A failed connection is not an outcome: the download counts as running for as long as it
    // retries.
    QCOMPARE(download.Result(), DataFileDownload::Outcome::Running);
    // An ended attempt has logged its line, while one under way has not. With 11 lines and a wait
    // pending there were 11 attempts; once the next has begun there are 12.
    QCOMPARE(download.Attempts(), lines.size() + (download.PendingWaitMs() > 0 ? 0 : 1));
    // 10 doubles to 20, 40 and 80; the next would be 160 and is held at 80. Later lines may exist
    // by now and are not compared.
    const QStringList waits{"10 ms", "20 ms", "40 ms", "80 ms", "80 ms", "80 ms"};
    for (int i = 0; i < waits.size(); ++i) {
        const QString &line = lines.at(i);
        QVERIFY2(
            line.startsWith(
                QStringLiteral("The extension data file could not be fetched from %1: ").arg(kVendorHost)),
            qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral(". Trying again in %1.").arg(waits.at(i))), qPrintable(line));
        QVERIFY2(line.contains(platform::Winsock::DescriptionOf(platform::Winsock::sckConnectionRefused)),
                 qPrintable(line));
    }

    // The server comes up: the next attempt connects and the retries stop.
    QVERIFY(site.Start());
    QTRY_COMPARE_WITH_TIMEOUT(download.Result(), DataFileDownload::Outcome::Replaced, 10000);
    const int attempts = download.Attempts();
    const qsizetype logged = lines.size();
    // More than twice the longest wait of 80 ms, so a retry still scheduled would have shown up in
    // the counts.
    QTest::qWait(200);
    QCOMPARE(download.Attempts(), attempts);
    QCOMPARE(lines.size(), logged);
}

// Takes the services menu through its sources in turn: a file on disk, a signed download, refused
// downloads, a malformed file and no file.
void TestVendorE2e::servicesMenuFromFileAndDownload() {
    QTemporaryDir program;
    // The third target is a file address. It still gets its menu entry; the refusal comes when the
    // entry is chosen.
    writeFile(program.filePath("services.txt"),
              "One\thttps://one.test/\r\nTwo\thttps://two.test/?d=%{DOMAIN}\r\nBad\tfile:///etc/passwd\r\n"
              "Four\thttps://four.test/\r\nFive\thttps://five.test/\r\n");
    QMenuBar bar;
    MainMenu menu;
    menu.Build(&bar);
    const platform::Paths paths(program.path(), program.filePath("user"));
    VendorSite site;
    ServerSettings servers;
    servers.VendorKey = site.PublicKey();
    platform::ScriptedPrompter prompter;
    RecordingShell shell;
    QStringList log;
    // Receives the objects above by address, so they are declared before it and outlive it.
    VendorServices vendor({nullptr, &menu, &paths, &servers, &prompter, &shell,
                           [] { return QStringLiteral("1"); }, [] {},
                           [&](const QString &line) { log.append(line); }});
    vendor.LoadServicesMenu();
    QCOMPARE(menu.mnuServicesArray.size(), 5);
    QVERIFY(menu.mnuServices->menuAction()->isEnabled());
    menu.mnuServicesArray.at(1)->trigger();
    menu.mnuServicesArray.at(2)->trigger(); // a file target is refused
    // One address from two triggers, as the file target opens nothing. No domain is filled in
    // here: the placeholder is sent percent-encoded, with % as %25, { as %7B and } as %7D.
    QCOMPARE(shell.opened, QStringList{QStringLiteral("https://two.test/?d=%25%7BDOMAIN%7D")});

    // The shipped site's signed copy replaces the file and the menu: fewer entries
    // remove the surplus ones.
    QVERIFY(site.Start());
    // Comes after Start(), since the script puts the shipped services file at this path. It is
    // served with LF and expected on disk with CR LF, as with the table.
    site.Serve("services/services.txt", "Alpha\thttps://alpha.test/\nBeta\thttps://beta.test/\n");
    vendor.ServicesFetch().Start();
    QTRY_COMPARE_WITH_TIMEOUT(vendor.ServicesFetch().Result(), ServicesDownload::Outcome::Replaced, 10000);
    QCOMPARE(readFile(program.filePath("services.txt")),
             QByteArray("Alpha\thttps://alpha.test/\r\nBeta\thttps://beta.test/\r\n"));
    QCOMPARE(menu.mnuServicesArray.size(), 2);
    QCOMPARE(menu.mnuServicesArray.at(1)->text(), QStringLiteral("Beta"));
    QVERIFY(log.isEmpty());

    // Unsigned bytes, or signed bytes that are not a services file, leave file and menu.
    const QByteArray kept = readFile(program.filePath("services.txt"));
    // Noise without a fitting signature, a well-formed file without one, and signed bytes that are
    // no services file. The second could fill a menu, so the signature has to be what stops it;
    // the third has a good signature and fails on its content.
    const QList<std::pair<QByteArray, bool>> refused = {{QByteArray(4096, '\x01'), false},
                                                        {"Evil\thttps://evil.test/\r\n", false},
                                                        {QByteArray(600, '\xff'), true}};
    for (const auto &[content, sign] : refused) {
        site.Serve("services/services.txt", content, sign);
        // The same fetch object is started again each time. The wait below counts on Start()
        // setting the result back to Running, or it would read the previous round's outcome.
        vendor.ServicesFetch().Start();
        QTRY_VERIFY_WITH_TIMEOUT(vendor.ServicesFetch().Result() != ServicesDownload::Outcome::Running,
                                 10000);
        QCOMPARE(vendor.ServicesFetch().Result(),
                 sign ? ServicesDownload::Outcome::NotAServicesFile : ServicesDownload::Outcome::Unsigned);
        QCOMPARE(readFile(program.filePath("services.txt")), kept);
        QCOMPARE(menu.mnuServicesArray.size(), 2);
        // Exactly one line for each refused fetch. The log is cleared after each round so that
        // this count starts from zero.
        QVERIFY2(log.size() == 1 && log.first().startsWith("The services file was not replaced: "),
                 qPrintable(log.join('\n')));
        log.clear();
    }

    // A line without a tab leaves the menu disabled.
    writeFile(program.filePath("services.txt"), "Alpha\thttps://alpha.test/\r\nno tab\r\n");
    // The first line of the file is valid, so one bad line is enough to lose the whole menu.
    vendor.LoadServicesMenu();
    QVERIFY(!menu.mnuServices->menuAction()->isEnabled());
    // A missing file too.
    QFile::remove(program.filePath("services.txt"));
    vendor.LoadServicesMenu();
    QVERIFY(!menu.mnuServices->menuAction()->isEnabled());
}

// Brings up the main window with the fetches on and follows the table, the services file and the
// upgrade check as they run side by side.
void TestVendorE2e::windowStartRefreshesTableAndServices() {
    VendorSite site;
    QVERIFY(site.Start());
    MainWindowHarness h(kOldTable);
    writeFile(h.dir.filePath("services.txt"), "Old\thttps://old.test/\r\n");
    // The switch and the key are set before Restart(), so the start that follows already works
    // with them.
    h.vendorFetches = true;
    h.servers.VendorKey = site.PublicKey();
    h.Restart();
    // Checked straight after the start: the file on disk fills the menu first, and the served copy
    // replaces it later.
    QCOMPARE(h.window->Menu().mnuServicesArray.first()->text(), QStringLiteral("Old"));
    // Moves the choosers away from their first choice, or the reset checked below could not be
    // told from no change. With the old table's one entry Combo2 has three items, so 2 is its last
    // index.
    h.t().Combo2->setCurrentIndex(2);
    h.t().Combo3->setCurrentIndex(2);

    // The served table replaces the old one and fills the choosers again, each with
    // its first choice; the registry chooser keeps its items and goes back to ARIN.
    ExtensionTable served;
    served.LoadFile(site.File("tarnlook/domains42.tlr"));
    // One item for each entry of the table, plus two of the chooser's own.
    QTRY_COMPARE_WITH_TIMEOUT(h.t().Combo2->count(), served.Count() + 2, 10000);
    QCOMPARE(h.t().Combo2->currentIndex(), 0);
    QCOMPARE(h.t().Combo1->currentIndex(), 1);
    QCOMPARE(h.t().Combo3->count(), 5);
    QCOMPARE(h.t().Combo3->currentText(), QStringLiteral("ARIN"));
    QCOMPARE(readFile(h.dir.filePath("domains42.tlr")), readFile(site.File("tarnlook/domains42.tlr")));

    const int shipped = ServicesFile::Read(site.File("services/services.txt")).entries.size();
    // The services fetch ends independently of the table fetch, so it gets a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(h.window->Menu().mnuServicesArray.size(), shipped, 10000);
    // The site announces this very revision: no notice.
    QTest::qWait(200);
    QVERIFY(h.prompter.Messages().isEmpty());
    QVERIFY(site.nginx->WaitForRequests(5));
    QStringList lines;
    for (const NginxServer::Request &request : site.nginx->Requests())
        lines.append(QString::fromLatin1(request.requestLine));
    // The fetches overlap and their requests arrive in no fixed order, so both lists are compared
    // sorted. A space sorts before a dot, which puts each file ahead of its ".sig". Equality also
    // shows that nothing was asked for twice and that the version has no signature request.
    lines.sort();
    QCOMPARE(lines,
             (QStringList{"GET /services/services.txt HTTP/1.1", "GET /services/services.txt.sig HTTP/1.1",
                          "GET /tarnlook/domains42.tlr HTTP/1.1", "GET /tarnlook/domains42.tlr.sig HTTP/1.1",
                          "GET /tarnlook/version HTTP/1.1"}));
}

void TestVendorE2e::windowLogsWhyATableIsNotTaken() {
    // The site signs with its key; the program holds another (the VendorKey setting).
    VendorSite site;
    QVERIFY(site.Start());
    SigningKey other;
    MainWindowHarness h(kOldTable);
    h.vendorFetches = true;
    h.servers.VendorKey = other.PublicBase64();
    h.Restart();
    const QString expected = QStringLiteral(
        "The extension data file was not replaced: the signature does not hold for the vendor key.");
    // Taken before the wait lets the event loop run, so it is the count that belongs to the old
    // table.
    const int oldChoices = h.t().Combo2->count();
    // A refused table changes nothing on screen, so the log line is the sign that the fetch has
    // ended; the checks below would mean little before it.
    QTRY_VERIFY_WITH_TIMEOUT(h.LogLines().join('\n').contains(expected), 10000);
    QCOMPARE(h.t().Combo2->count(), oldChoices);
    QCOMPARE(readFile(h.dir.filePath("domains42.tlr")), kOldTable);
}

// The check is told that it is revision 230 itself. A stored "True" silences notices for the
// stored revision: 231 stays quiet with 231 stored, while 232 is reported.
void TestVendorE2e::automaticCheck_data() {
    QTest::addColumn<int>("announced");
    QTest::addColumn<QString>("upgrade");    // stored before; empty: none
    QTest::addColumn<QString>("upgradeVer"); // stored before
    QTest::addColumn<bool>("asked");
    QTest::newRow("no values yet, 231 announced") << 231 << QString() << QString() << true;
    QTest::newRow("switched off for 231, 231 announced") << 231 << "True"
                                                         << "231" << false;
    QTest::newRow("switched off for 231, 232 announced") << 232 << "True"
                                                         << "231" << true;
    QTest::newRow("notice on, 231 announced again") << 231 << "False"
                                                    << "231" << true;
    QTest::newRow("this very revision") << 230 << QString() << QString() << false;
}

void TestVendorE2e::automaticCheck() {
    QFETCH(int, announced);
    QFETCH(QString, upgrade);
    QFETCH(QString, upgradeVer);
    QFETCH(bool, asked);
    VendorSite site;
    QVERIFY(site.Start());
    site.SetRevision(announced);
    // Rows without stored values write nothing, which leaves the registry as empty as init() made
    // it.
    if (!upgrade.isEmpty())
        UpgradeSettings::Write(upgrade == u"True", upgradeVer.toInt());

    platform::ScriptedPrompter prompter;
    prompter.Script({Prompter::Answer::Yes});
    RecordingShell shell;
    // Starts as true so that the call with false, which comes along with a notice, is noticed. In
    // the silent rows it has to be true still.
    bool checkMark = true;
    UpgradeCheck check(
        {&prompter, &shell, kVendorHost, [&](bool checked) { checkMark = checked; }, 60000, 230});
    check.Start();
    QTRY_VERIFY_WITH_TIMEOUT(check.IsOver(), 10000);
    QCOMPARE(check.AnnouncedRevision(), announced);
    QCOMPARE(prompter.Messages().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(prompter.Messages().first().text, UpgradeCheck::NoticeText(announced));
        QVERIFY(prompter.Messages().first().text.startsWith(
            QStringLiteral("Tarnlook 5.0.%1 is available (this is " TARNLOOK_VERSION "). ").arg(announced)));
        QCOMPARE(prompter.Messages().first().title, QStringLiteral("Check for Upgrade"));
        QCOMPARE(shell.opened, QStringList{QStringLiteral("http://localhost/tarnlook")});
        // Giving the notice records the revision and leaves notices on, replacing what was stored:
        // "True" with 231 becomes false with 232 when 232 is announced.
        QCOMPARE(UpgradeSettings::ReadUpgrade(), false);
        QCOMPARE(UpgradeSettings::ReadUpgradeVer(), announced);
        QVERIFY(!checkMark);
        QCOMPARE(check.NotifiedRevision(), announced);
    } else {
        QVERIFY(shell.opened.isEmpty());
        QVERIFY(checkMark);
    }
}

// The notice comes when the owner allows it (its window shown, no dialog over it),
// not when the reply comes.
void TestVendorE2e::noticeWaitsUntilAllowed() {
    // Two parts in one test: first the check alone with a permission the test controls, then the
    // window's own check, which is allowed to speak once the window is shown.
    VendorSite site;
    QVERIFY(site.Start());
    site.SetRevision(231);
    platform::ScriptedPrompter prompter;
    prompter.Script({Prompter::Answer::No});
    RecordingShell shell;
    bool allowed = false;
    int asked = 0;
    UpgradeCheck::Services services{&prompter, &shell, kVendorHost, [](bool) {}, 60000, 230};
    // Set before the services are moved into the check. It counts the questions, so the test can
    // see both that the check keeps asking and that it stops.
    services.mayNotify = [&] {
        ++asked;
        return allowed;
    };
    UpgradeCheck check(std::move(services));
    QSignalSpy finished(&check, &UpgradeCheck::Finished);
    check.Start();
    QTRY_VERIFY_WITH_TIMEOUT(check.IsOver(), 10000);
    // IsOver() is already true here, as it concerns the reply and not the notice. Two questions
    // prove that a refused permission is asked for again; Finished is held back until the notice
    // has been given.
    QTRY_VERIFY(asked >= 2);
    QVERIFY(prompter.Messages().isEmpty());
    QCOMPARE(finished.count(), 0);
    allowed = true;
    QTRY_COMPARE(prompter.Messages().size(), 1);
    QCOMPARE(prompter.Messages().first().text, UpgradeCheck::NoticeText(231));
    QCOMPARE(finished.count(), 1);
    const int asksAtNotice = asked;
    // Three waiting periods without another question show that the repeated asking ended with the
    // notice.
    QTest::qWait(3 * UpgradeCheck::NoticeWaitMs);
    QCOMPARE(asked, asksAtNotice);
    QCOMPARE(prompter.Messages().size(), 1);

    // The window's check waits for the window to be shown.
    MainWindowHarness h;
    h.vendorFetches = true;
    // The site still announces 231 and the registry is the one used above, so the notice expected
    // here also shows that answering No does not silence the revision.
    h.prompter.Script({Prompter::Answer::No});
    h.Restart();
    QTRY_VERIFY_WITH_TIMEOUT(h.window->Vendor().Upgrade().IsOver(), 10000);
    // The reply is in, and two waiting periods pass with the window not yet shown. This makes the
    // silence a result of waiting and not of a reply still on its way.
    QTest::qWait(2 * UpgradeCheck::NoticeWaitMs);
    QVERIFY(h.prompter.Messages().isEmpty());
    QVERIFY(h.window->Start(QString()));
    QTRY_COMPARE(h.prompter.Messages().size(), 1);
    QCOMPARE(h.prompter.Messages().first().text, UpgradeCheck::NoticeText(231));
}

void TestVendorE2e::disableNotificationSwitch() {
    platform::ScriptedPrompter prompter;
    RecordingShell shell;
    bool checkMark = false;
    UpgradeCheck check(
        {&prompter, &shell, kVendorHost, [&](bool checked) { checkMark = checked; }, 60000, 230});
    // Before any notice the switch covers the next revision.
    QVERIFY(check.ToggleNotices(false));
    QVERIFY(checkMark);
    QCOMPARE(UpgradeSettings::ReadUpgrade(), true);
    QCOMPARE(UpgradeSettings::ReadUpgradeVer(), 231);
    QVERIFY(!check.ToggleNotices(true));
    QCOMPARE(UpgradeSettings::ReadUpgrade(), false);

    // Switched off for 231 (through the real menu entry of the window): a start that
    // is told of 231 stays silent.
    VendorSite site;
    QVERIFY(site.Start());
    site.SetRevision(231);
    MainWindowHarness h;
    QAction *entry = h.window->Menu().mnuHelpDisable;
    // Unchecked because the call just above left the notices switched on in the same registry.
    QVERIFY(!entry->isChecked());
    entry->trigger();
    QVERIFY(entry->isChecked());
    QCOMPARE(UpgradeSettings::ReadUpgrade(), true);
    QCOMPARE(UpgradeSettings::ReadUpgradeVer(), 231);
    h.vendorFetches = true;
    h.Restart();
    // Looked up again instead of using the pointer taken before Restart(), which belongs to the
    // earlier window.
    QVERIFY(h.window->Menu().mnuHelpDisable->isChecked());
    QVERIFY(site.nginx->WaitForRequests(3, 10000));
    // Silence proves something only after the check has heard from the server, so its end is
    // awaited before looking for messages.
    QTRY_VERIFY_WITH_TIMEOUT(h.window->Vendor().Upgrade().IsOver(), 10000);
    QVERIFY(h.prompter.Messages().isEmpty());
}

void TestVendorE2e::manualCheck_data() {
    QTest::addColumn<int>("announced"); // 0: no server
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("current") << 230 << "You have the latest version of Tarnlook." << QStringList{};
    QTest::newRow("newer, Yes")
        << 231
        << "Tarnlook 5.0.231 is available (this is 5.0.230). Would you like to launch your browser and "
           "download the upgrade?"
        << QStringList{"http://localhost/tarnlook"};
    QTest::newRow("no server") << 0 << "Could not connect to the server." << QStringList{};
}

// Runs the dialog of the manual check against a current site, a newer one and no server at all.
void TestVendorE2e::manualCheck() {
    QFETCH(int, announced);
    QFETCH(QString, message);
    QFETCH(QStringList, opened);
    VendorSite site;
    // For 0 the site is never started, so nothing listens on port 80 and the connection fails.
    if (announced) {
        QVERIFY(site.Start());
        site.SetRevision(announced);
    }
    platform::ScriptedPrompter prompter;
    // Yes is scripted for each row, although just the "newer" row asks a question. The expected
    // addresses show that the other messages open no browser.
    prompter.Script({Prompter::Answer::Yes});
    RecordingShell shell;
    frmUpgrade window(prompter, shell, kVendorHost, nullptr, 230);
    QCOMPARE(window.windowTitle(), QStringLiteral("Check for Upgrade"));
    QCOMPARE(window.Label1->text(), QStringLiteral("Checking for upgrade..."));
    QVERIFY(window.Command1->isDefault());
    bool sawWindow = false;
    QTimer::singleShot(0, &window, [&] { sawWindow = window.isVisible(); });
    // Returns once the check has ended and its message has been given, so the results are compared
    // without any further waiting.
    window.Run();
    QCOMPARE(prompter.Texts(), QStringList{message});
    QCOMPARE(prompter.Messages().first().title, QStringLiteral("Check for Upgrade"));
    QCOMPARE(shell.opened, opened);
    QVERIFY(!window.isVisible());
    Q_UNUSED(sawWindow);
    // The manual check leaves the notice switch alone.
    QCOMPARE(UpgradeSettings::ReadUpgradeVer(), 0);
}

// Runs the update command through its cases on one data folder. Exit code 0 covers both a replaced
// table and one that is already current, 1 a file that was not taken, and 2 arguments that are not
// accepted.
void TestVendorE2e::cliUpdate() {
    QTemporaryDir data;
    writeFile(data.filePath("domains42.tlr"), kOldTable);
    VendorSite site;
    const QStringList update = {QStringLiteral("update"), QStringLiteral("--data-dir"), data.path(),
                                QStringLiteral("--key"), site.PublicKey()};
    // No server yet.
    CliRun run = RunCli(update);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("cannot connect"), run.err.constData());
    QCOMPARE(readFile(data.filePath("domains42.tlr")), kOldTable);

    QVERIFY(site.Start());
    ExtensionTable served;
    served.LoadFile(site.File("tarnlook/domains42.tlr"));
    const int services = ServicesFile::Read(site.File("services/services.txt")).entries.size();
    run = RunCli(update);
    QCOMPARE(run.exitCode, 0);
    // The old table gives the left-hand numbers, version 1 and one entry; the right-hand ones are
    // read from the site's files, so they follow what is shipped.
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("table: version 1 -> %1, 1 -> %2 entries\nservices: %3 entries\n")
                 .arg(served.DataFileVersion())
                 .arg(served.Count())
                 .arg(services));
    QCOMPARE(readFile(data.filePath("domains42.tlr")), readFile(site.File("tarnlook/domains42.tlr")));
    QCOMPARE(readFile(data.filePath("services.txt")), readFile(site.File("services/services.txt")));

    run = RunCli(update);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("table: version " + served.DataFileVersion().toUtf8() +
                                ", the server has no newer"),
             run.out.constData());
    QCOMPARE(run.err, QByteArray());
    // --log writes what it asks for, with time stamps.
    run = RunCli(QStringList(update) << QStringLiteral("--log"));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(":\tAsking localhost for the extension data file.\n") &&
                 run.err.contains(":\tAsking localhost for the services file.\n"),
             run.err.constData());

    // Files that are not taken keep the old ones, and the run says why. The key comes
    // from the VendorKey setting here.
    hivelode::Registry.CreateNewKey(hivelode::hKey::HKEY_CURRENT_USER, Settings::Key);
    hivelode::Registry.SetKeyValue(hivelode::hKey::HKEY_CURRENT_USER, Settings::Key, "VendorKey",
                                   hivelode::Variant(site.PublicKey().toStdString()),
                                   hivelode::RegDataType::REG_SZ);
    // Keeps "update", "--data-dir" and the path and drops the key option, so the key has to come
    // from the setting.
    const QStringList withSetting = update.mid(0, 3);
    // The table from the successful run, no longer the first old one; each refused run below has
    // to leave it as it is.
    const QByteArray good = readFile(data.filePath("domains42.tlr"));
    SigningKey other;
    const QByteArray forged = "#32767\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/\r\n";
    struct Case {
        QByteArray table;
        QByteArray signature;
        const char *message;
    };
    const QList<Case> cases = {
        {forged, other.SignatureFile(forged), "not replaced: the signature does not hold for the vendor key"},
        {forged, QByteArray(), "not replaced: the signature does not hold for the vendor key"},
        {"#999\r\n", site.key.SignatureFile("#999\r\n"), "not replaced: the table has no entries"},
        {"#999\r\nde\twhois.denic.de\t!\thttps://r.test/\r\n",
         site.key.SignatureFile("#999\r\nde\twhois.denic.de\t!\thttps://r.test/\r\n"),
         "not replaced: line 2 has an inverted marker without text"},
    };
    for (const Case &c : cases) {
        writeFile(site.File("tarnlook/domains42.tlr"), c.table);
        // An empty signature leaves the previous case's file in place, so the order of the cases
        // matters: the second is judged by the signature the first one wrote.
        if (!c.signature.isEmpty())
            writeFile(site.File("tarnlook/domains42.tlr.sig"), c.signature);
        run = RunCli(withSetting);
        QCOMPARE(run.exitCode, 1);
        // The message names the table as the file concerned. The services file on the site is
        // unchanged, so the exit code 1 comes from the table.
        QVERIFY2(run.err.contains("tarnlook-cli: table from localhost: " + QByteArray(c.message)),
                 run.err.constData());
        QCOMPARE(readFile(data.filePath("domains42.tlr")), good);
    }
    // Frees port 80 for the scripted servers in the loop below.
    site.nginx->Stop();

    // A server that answers badly, and one that ends the table halfway through.
    const QByteArray newer = "#999\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/\r\n";
    const QList<std::pair<QByteArray, const char *>> replies = {
        {reply("no", "HTTP/1.1 500 Internal Server Error"),
         "not replaced: the reply is not an HTTP/1.1 200 reply"},
        {reply(newer).left(reply(newer).size() / 2 + 20),
         "not replaced: the reply ended before its announced length"},
    };
    for (const auto &[text, message] : replies) {
        // Created anew for each round: the previous one is destroyed at the end of its round and
        // gives up the port before the next Listen().
        FakeWhoisServer bad;
        QVERIFY(bad.Listen(QHostAddress(QStringLiteral("127.0.0.1")), 80));
        bad.SetDefaultAnswer({text});
        // The signature gets a good reply while other requests get the bad one, so the error
        // reported is the one from the table itself.
        bad.SetAnswer("GET /tarnlook/domains42.tlr.sig HTTP/1.1", {reply(site.key.SignatureFile(newer))});
        run = RunCli(withSetting);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), run.err.constData());
        QCOMPARE(readFile(data.filePath("domains42.tlr")), good);
    }

    run = RunCli({QStringLiteral("update"), QStringLiteral("extra")});
    QCOMPARE(run.exitCode, 2);
    // A key that cannot be decoded counts as a wrong argument, the same as the surplus word above,
    // and not as a failed download.
    run = RunCli({QStringLiteral("update"), QStringLiteral("--key"), QStringLiteral("short")});
    QCOMPARE(run.exitCode, 2);
}

QTEST_MAIN(TestVendorE2e)
#include "tst_vendor_e2e.moc"
