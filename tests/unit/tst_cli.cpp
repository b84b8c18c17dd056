#include "tests/support/TestPaths.h"

#include <QProcess>
#include <QTest>

// tarnlook-cli's frame: help, version and usage errors, as scripts see them.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void frame_data();
    void frame();
};

void TestCli::frame_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "usage: tarnlook-cli COMMAND" << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "tarnlook-cli 5.0.230\n" << "";
    QTest::newRow("no arguments") << QStringList{} << 2 << "" << "usage: tarnlook-cli";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "" << "unknown command 'frobnicate'";
}

void TestCli::frame() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    QProcess cli;
    cli.start(TestPaths::BinDir() + "/tarnlook-cli", arguments);
    QVERIFY(cli.waitForFinished(10000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QTEST(cli.exitCode(), "status");
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    if (stdoutHas.isEmpty())
        QVERIFY(out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
