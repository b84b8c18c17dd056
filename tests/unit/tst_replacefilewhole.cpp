#include "main/common/ReplaceFileWhole.h"
#include "main/lookup/ExtensionTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A data file of about 400 KiB whose version line and last entry carry the same
// number, so a file cut anywhere or mixed from two writes is told apart.
QByteArray dataFile(int version) {
    QByteArray text = "#" + QByteArray::number(version) + "\r\n";
    for (int i = 0; i < 8000; ++i)
        text += "x" + QByteArray::number(i) + "\twhois.nic.test\tNo match for " +
                QByteArray::number(version) + "\thttps://r.test/%{DOMAIN}\r\n";
    return text + "end\twhois.nic.test\t" + QByteArray::number(version) + "\thttps://r.test/\r\n";
}

// The writer the test kills: replaces the file again and again until it is killed.
int runWriter(const QString &path) {
    for (int version = 2;; ++version)
        ReplaceFileWhole(path, dataFile(version));
}

// The version a whole data file at path carries; 0 when it is not whole.
int wholeVersion(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    ExtensionTable table;
    if (!table.LoadText(text).problems.isEmpty())
        return 0;
    const int version = table.DataFileVersion().toInt();
    return text == dataFile(version) ? version : 0;
}

} // namespace

class TestReplaceFileWhole : public QObject {
    Q_OBJECT
private slots:
    void replacesAndReportsFailure();
    void killedWriterLeavesAWholeFile();
};

void TestReplaceFileWhole::replacesAndReportsFailure() {
    QTemporaryDir dir;
    const QString path = dir.filePath("domains42.tlr");
    QVERIFY(ReplaceFileWhole(path, dataFile(1)));
    QVERIFY(ReplaceFileWhole(path, "#2\r\n"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("#2\r\n"));
    // A folder that does not exist: a clear failure, nothing written.
    QString error;
    QVERIFY(!ReplaceFileWhole(dir.filePath("missing/domains42.tlr"), "#3\r\n", &error));
    QVERIFY(!error.isEmpty());
}

void TestReplaceFileWhole::killedWriterLeavesAWholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("domains42.tlr");
    QVERIFY(ReplaceFileWhole(path, dataFile(1)));
    for (int round = 0; round < 50; ++round) {
        const int before = wholeVersion(path);
        QVERIFY(before > 0);
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), path});
        QVERIFY(writer.waitForStarted());
        // Once the writer has replaced the file at least once it is busy with the next
        // replacement; the kill lands at a random moment of it.
        QVERIFY(QTest::qWaitFor([&] { return wholeVersion(path) != before; }, 30000));
        QTest::qWait(int(QRandomGenerator::global()->bounded(0, 12)));
        writer.kill(); // SIGKILL: no chance to tidy up
        QVERIFY(writer.waitForFinished());
        QVERIFY2(wholeVersion(path) > 0,
                 qPrintable(QStringLiteral("round %1: the file is not whole").arg(round)));
    }
}

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    TestReplaceFileWhole test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replacefilewhole.moc"
