#include "main/window/SingleInstance.h"
#include "main/window/frmNewWhois.h"
#include "tests/gui/MainWindowHarness.h"
#include "tests/support/TestPaths.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// A later start of the real program, while this test's window holds the per-user lock
// and listens: it hands its command line over and ends, and the running window acts
// on it as it would on its own command line.
class TestSecondStart : public QObject {
    Q_OBJECT
private slots:
    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void nobodyListening();
};

namespace {

// Runs the program with one argument, with this test's runtime folder; returns its
// exit code, or -1 when it did not end by itself within ten seconds.
int runSecondStart(const QString &runtimeDir, const QString &argument) {
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(TestPaths::BinDir() + QStringLiteral("/tarnlook"), {argument});
    if (!second.waitForStarted())
        return -1;
    // The running window takes the line from the event loop, which must keep turning.
    if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000)) {
        second.kill();
        second.waitForFinished();
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

} // namespace

void TestSecondStart::secondStartHandsOver_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("tab");
    QTest::newRow("search file path") << "%DIR%/saved search.tl" << int(frmNewWhois::DomainSearchTab);
    QTest::newRow("search file URL") << "file://%DIR%/saved%20search.tl" << int(frmNewWhois::DomainSearchTab);
    QTest::newRow("address") << "http://192.0.2.7/" << int(frmNewWhois::IpLookupTab);
}

void TestSecondStart::secondStartHandsOver() {
    QFETCH(QString, argument);
    QFETCH(int, tab);
    QTemporaryDir runtime;
    ServerSettings servers;
    servers.ArinServer = QStringLiteral("127.0.0.1"); // nothing listens: the lookup ends at once
    MainWindowHarness h(MainWindowHarness::DefaultTable, true, servers);
    QFile list(h.dir.filePath("saved search.tl"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("example.com\r\nYes\r\n\r\nexample.net\r\nNo\r\n");
    list.close();

    SingleInstance first(QStringLiteral("tarnlook"), runtime.path());
    QVERIFY(!first.OtherCopyRuns());
    QVERIFY(first.Listening());
    connect(&first, &SingleInstance::CommandLineReceived, h.window.get(), &frmNewWhois::TakeCommandLine);
    QVERIFY(h.window->Start(QString()));
    h.t().SSTab1->setCurrentIndex(frmNewWhois::WhoisLookupTab);

    QCOMPARE(runSecondStart(runtime.path(), argument.replace("%DIR%", h.dir.path())), 0);
    QTRY_COMPARE(h.t().SSTab1->currentIndex(), tab);
    if (tab == frmNewWhois::DomainSearchTab) {
        QAbstractItemModel *model = h.t().ListView1->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 0).data().toString(), "example.com");
        QCOMPARE(model->index(1, 0).data().toString(), "example.net");
        QVERIFY(h.prompter.Messages().isEmpty());
    } else {
        QCOMPARE(h.t().txtIn2->currentText(), "192.0.2.7");
        // The lookup ran: nothing listens at the registry, so it ends with the socket's message.
        QTRY_COMPARE(h.prompter.Messages().size(), 1);
        QVERIFY(h.prompter.Messages().first().text.startsWith("The following Winsock error occurred: "));
    }
    QVERIFY(h.window->isVisible());
}

// A copy that holds the lock but takes no command lines (it hangs, or predates the
// hand-over) does not swallow one: the hand-over fails and the start goes its own way.
void TestSecondStart::nobodyListening() {
    QTemporaryDir runtime;
    SingleInstance first(QStringLiteral("tarnlook"), runtime.path());
    SingleInstance second(QStringLiteral("tarnlook"), runtime.path());
    QVERIFY(second.OtherCopyRuns());
    QVERIFY(!second.Listening());
    QVERIFY(QFile::remove(runtime.filePath("tarnlook.socket")));
    QVERIFY(!second.HandOver(QStringLiteral("/tmp/list.tl"), 500));

    // A line longer than a command line can be is not sent.
    SingleInstance third(QStringLiteral("other"), runtime.path());
    SingleInstance fourth(QStringLiteral("other"), runtime.path());
    QVERIFY(!fourth.HandOver(QString(SingleInstance::MaxCommandLineBytes + 1, QLatin1Char('a')), 500));
}

QTEST_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
