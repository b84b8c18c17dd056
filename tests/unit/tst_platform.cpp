#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Winsock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what would be handed to the desktop instead of handing it over.
class RecordingShell final : public platform::Shell {
public:
    using Shell::Shell;
    QList<QUrl> launched;
    QList<QStringList> spawned;

protected:
    bool Launch(const QUrl &url) override {
        launched.append(url);
        return true;
    }
    bool Spawn(const QString &program, const QStringList &arguments) override {
        spawned.append(QStringList{program} + arguments);
        return true;
    }
};

void writeFile(const QString &path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void shellOpensOnlyWebAndMailAddresses_data();
    void shellOpensOnlyWebAndMailAddresses();
    void shellOpensOnlyFilesOfTheProgramFolder();
    void shellStartsProgramsWithArgumentLists();
    void pathsFallBackToTheUserFolder();
    void programFolderIsWhereTheDataFilesAre_data();
    void programFolderIsWhereTheDataFilesAre();
    void winsockExchange();
    void winsockOwnCloseRaisesNothing();
    void winsockRefusedConnection();
};

void TestPlatform::shellOpensOnlyWebAndMailAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << "http://www.example.com/register?d=x" << true;
    QTest::newRow("https") << "https://www.example.com/" << true;
    QTest::newRow("scheme in capitals") << "HTTPS://www.example.com/" << true;
    QTest::newRow("mailto") << "mailto:support@example.com" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://example.com/" << false;
    QTest::newRow("custom handler") << "ms-settings:network" << false;
    QTest::newRow("no host") << "http:///path" << false;
    QTest::newRow("empty mailto") << "mailto:" << false;
    QTest::newRow("mailto with subject and body") << "mailto:a@b.test?subject=Hi%20there&Body=x" << true;
    QTest::newRow("mailto with an attachment") << "mailto:a@b.test?attach=/etc/passwd" << false;
    QTest::newRow("mailto with subject and an attachment") << "mailto:a@b.test?subject=x&attachment=/etc/passwd"
                                                           << false;
    QTest::newRow("mailto with another recipient") << "mailto:a@b.test?bcc=c@d.test" << false;
    QTest::newRow("mailto with a bare key") << "mailto:a@b.test?attach" << false;
    QTest::newRow("mailto with a fragment") << "mailto:a@b.test#x" << false;
    QTest::newRow("bare path") << "/usr/bin/xterm" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPlatform::shellOpensOnlyWebAndMailAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    RecordingShell shell(QDir::tempPath());
    QCOMPARE(shell.OpenAddress(address), opened);
    QCOMPARE(shell.launched.size(), opened ? 1 : 0);
}

void TestPlatform::shellOpensOnlyFilesOfTheProgramFolder() {
    QTemporaryDir root;
    QDir(root.path()).mkpath("program/docs");
    QDir(root.path()).mkpath("elsewhere");
    writeFile(root.filePath("program/manual.pdf"));
    writeFile(root.filePath("program/docs/license.pdf"));
    writeFile(root.filePath("elsewhere/secret.txt"));
    QFile::link(root.filePath("elsewhere/secret.txt"), root.filePath("program/link.txt"));
    RecordingShell shell(root.filePath("program"));

    QVERIFY(shell.OpenDocument(root.filePath("program/manual.pdf")));
    QVERIFY(shell.OpenDocument(root.filePath("program/docs/license.pdf")));
    QVERIFY(!shell.OpenDocument(root.filePath("elsewhere/secret.txt")));
    QVERIFY(!shell.OpenDocument(root.filePath("program/../elsewhere/secret.txt")));
    QVERIFY(!shell.OpenDocument(root.filePath("program/link.txt"))); // leads out of the folder
    QVERIFY(!shell.OpenDocument(root.filePath("program/missing.pdf")));
    QVERIFY(!shell.OpenDocument(root.filePath("program"))); // a folder is no document
    QCOMPARE(shell.launched.size(), 2);
    QCOMPARE(shell.launched.first(),
             QUrl::fromLocalFile(QFileInfo(root.filePath("program/manual.pdf")).canonicalFilePath()));
}

void TestPlatform::shellStartsProgramsWithArgumentLists() {
    RecordingShell shell(QDir::tempPath());
    QVERIFY(shell.StartProgram("/opt/tarnlook/tarnlook", {"http://a b; rm -rf ~"}));
    QCOMPARE(shell.spawned.first(), (QStringList{"/opt/tarnlook/tarnlook", "http://a b; rm -rf ~"}));
    QVERIFY(!shell.StartProgram(QString(), {}));

    // The real thing: an argument with shell syntax arrives as one argument, unrun.
    QTemporaryDir dir;
    platform::Shell real(dir.path());
    QVERIFY(real.StartProgram("/bin/touch", {dir.filePath("a; touch b")}));
    QTRY_VERIFY(QFile::exists(dir.filePath("a; touch b")));
    QVERIFY(!QFile::exists(dir.filePath("a")));
}

void TestPlatform::pathsFallBackToTheUserFolder() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("program");
    writeFile(dir.filePath("program/domains42.tlr"));
    const platform::Paths writable(dir.filePath("program"), dir.filePath("user"));
    QCOMPARE(writable.WritableFolder(), dir.filePath("program"));
    QCOMPARE(writable.DataFile("domains42.tlr"), dir.filePath("program/domains42.tlr"));

    // A program folder the user may not write (a missing one stands in for it here,
    // as the tests may run as root): written files go to the user folder, which is
    // then read first.
    const platform::Paths readOnly(dir.filePath("missing-program"), dir.filePath("user"));
    QCOMPARE(readOnly.WritableFolder(), dir.filePath("user"));
    QCOMPARE(readOnly.DataFile("domains42.tlr"), dir.filePath("missing-program/domains42.tlr"));
    writeFile(dir.filePath("user/domains42.tlr"));
    QCOMPARE(readOnly.DataFile("domains42.tlr"), dir.filePath("user/domains42.tlr"));
    QCOMPARE(readOnly.WritableFile("tarnlook.ini"), dir.filePath("user/tarnlook.ini"));
}

void TestPlatform::programFolderIsWhereTheDataFilesAre_data() {
    QTest::addColumn<QStringList>("tables"); // where domains42.tlr lies, below the root
    QTest::addColumn<QString>("installed");  // the installed data folder, relative to bin
    QTest::addColumn<QString>("expected");   // the program folder, below the root
    const QString share = QStringLiteral("../share/tarnlook");
    QTest::newRow("build tree: beside the program") << QStringList{"usr/bin"} << share << "usr/bin";
    QTest::newRow("installed: share/tarnlook")
        << QStringList{"usr/share/tarnlook"} << share << "usr/share/tarnlook";
    QTest::newRow("beside the program wins")
        << QStringList{"usr/bin", "usr/share/tarnlook"} << share << "usr/bin";
    QTest::newRow("neither: the program's folder") << QStringList{} << share << "usr/bin";
    QTest::newRow("an installed folder without the table is not taken")
        << QStringList{"usr/share/other"} << share << "usr/bin";
    QTest::newRow("no installed folder known") << QStringList{"usr/share/tarnlook"} << ""
                                               << "usr/bin";
}

void TestPlatform::programFolderIsWhereTheDataFilesAre() {
    QFETCH(QStringList, tables);
    QFETCH(QString, installed);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("usr/bin"));
    QVERIFY(QDir(root.path()).mkpath("usr/share/tarnlook"));
    for (const QString &folder : tables) {
        QVERIFY(QDir(root.path()).mkpath(folder));
        writeFile(root.filePath(folder + "/domains42.tlr"));
    }
    QCOMPARE(platform::Paths::ProgramFolderFor(root.filePath("usr/bin"), installed), root.filePath(expected));
}

void TestPlatform::winsockExchange() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *peer = server.nextPendingConnection();
        connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
            received += peer->readAll();
            if (received.endsWith("\r\n")) {
                peer->write("answer line 1\r\nanswer line 2\r\n");
                peer->disconnectFromHost(); // the data and the close come together
            }
        });
    });

    platform::Winsock sock;
    QSignalSpy connected(&sock, &platform::Winsock::Connected);
    QSignalSpy closed(&sock, &platform::Winsock::Closed);
    QSignalSpy errors(&sock, &platform::Winsock::Error);
    QByteArray answer;
    connect(&sock, &platform::Winsock::Connected, this, [&] {
        sock.SendData("example.com");
        sock.SendData("\r\n");
    });
    connect(&sock, &platform::Winsock::DataArrival, this, [&](qint64 bytes) {
        const QByteArray piece = sock.GetData();
        QCOMPARE(piece.size(), bytes);
        answer += piece;
    });
    sock.Connect("127.0.0.1", server.serverPort());
    QVERIFY(sock.State() == platform::Winsock::sckResolvingHost ||
            sock.State() == platform::Winsock::sckConnecting);
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(connected.size(), 1);
    QVERIFY(errors.isEmpty());
    QCOMPARE(received, "example.com\r\n");
    QCOMPARE(answer, "answer line 1\r\nanswer line 2\r\n"); // every byte before the close
    QCOMPARE(sock.RemoteHost(), "127.0.0.1");
    sock.Close();
    QCOMPARE(sock.State(), platform::Winsock::sckClosed);
}

void TestPlatform::winsockOwnCloseRaisesNothing() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    platform::Winsock sock;
    QSignalSpy connected(&sock, &platform::Winsock::Connected);
    QSignalSpy closed(&sock, &platform::Winsock::Closed);
    QSignalSpy errors(&sock, &platform::Winsock::Error);
    sock.Connect("127.0.0.1", server.serverPort());
    QTRY_COMPARE(connected.size(), 1);
    QCOMPARE(sock.State(), platform::Winsock::sckConnected);
    sock.Close();
    QTest::qWait(50);
    QVERIFY(closed.isEmpty());
    QVERIFY(errors.isEmpty());
    // Sending on a closed socket is reported, not a crash.
    sock.SendData("late");
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toInt(), int(platform::Winsock::sckInvalidOp));
}

void TestPlatform::winsockRefusedConnection() {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there now
    platform::Winsock sock;
    QSignalSpy errors(&sock, &platform::Winsock::Error);
    QSignalSpy closed(&sock, &platform::Winsock::Closed);
    sock.Connect("127.0.0.1", port);
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toInt(), 10061);
    QCOMPARE(errors.first().at(1).toString(), "Connection is forcefully rejected");
    QVERIFY(closed.isEmpty());
    QCOMPARE(sock.State(), platform::Winsock::sckError);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
