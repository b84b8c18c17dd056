#include "main/lookup/AnswerJudge.h"
#include "main/lookup/ExtensionTable.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

// The shipped extension table judged on answers captured from the real servers:
// for every entry whose server has captured answers in tests/fixtures/whois/, each
// "available" answer must read as not registered and each "registered" answer as
// registered, judged by the function the lookups and the batch search use.
class TestShippedTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsCleanly();
    void answers_data();
    void answers();
    void everyFixtureHasItsSource();

private:
    struct Answer {
        QString extension;
        QString marker;
        QString fixture; // <server>/<tld>/<file>, relative to the fixture folder
        bool available = false;
    };

    ExtensionTable m_table;
    ExtensionTable::LoadResult m_load;
    QList<Answer> m_answers;
    QDir m_fixtures;
};

void TestShippedTable::initTestCase() {
    m_load = m_table.LoadFile(TestPaths::SourceDir() + "/data/domains42.tlr");
    m_fixtures = QDir(TestPaths::Fixture("whois"));
    for (const ExtensionEntry &entry : m_table.Entries()) {
        const QDir server(m_fixtures.filePath(entry.Server()));
        if (!server.exists())
            continue;
        for (const QString &tld : server.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir folder(server.filePath(tld));
            for (const QString &file : folder.entryList({"*.txt"}, QDir::Files, QDir::Name)) {
                const QString kind = file.section('.', 0, 0);
                if (kind != "available" && kind != "registered")
                    continue;
                m_answers.append({entry.Extension(), entry.Marker(), entry.Server() + "/" + tld + "/" + file,
                                  kind == "available"});
            }
        }
    }
    // Without answers the judging rows below would prove nothing.
    QVERIFY2(!m_answers.isEmpty(), "no entry of the shipped table has captured answers");
}

void TestShippedTable::loadsCleanly() {
    QVERIFY2(m_load.fileRead, qPrintable(m_load.error));
    QVERIFY2(m_load.problems.isEmpty(), qPrintable(m_load.problems.join("; ")));
    QVERIFY(!m_table.IsEmpty());
    QVERIFY(m_table.DataFileVersion().toDouble() > 0);
    // The program asks the com/net registry for these; the choosers list them anyway.
    QVERIFY(!m_table.Contains("com"));
    QVERIFY(!m_table.Contains("net"));
    // edu goes to the table's server, not to the com/net registry.
    QVERIFY(m_table.Contains("edu"));
    QCOMPARE(m_table.Find("edu")->Server(), "whois.educause.edu");
}

void TestShippedTable::answers_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("available");
    for (const Answer &a : m_answers)
        QTest::addRow("%s: %s", qPrintable(a.extension), qPrintable(a.fixture))
            << a.marker << a.fixture << a.available;
}

void TestShippedTable::answers() {
    QFETCH(QString, marker);
    QFETCH(QString, fixture);
    QFETCH(bool, available);
    QFile file(m_fixtures.filePath(fixture));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray answer = file.readAll();
    QVERIFY(!answer.isEmpty());
    QCOMPARE(AnswerSaysNotRegistered(answer, marker), available);
}

void TestShippedTable::everyFixtureHasItsSource() {
    QFile index(m_fixtures.filePath("INDEX.tsv"));
    QVERIFY2(index.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(index.errorString()));
    const auto readRow = [&index] {
        QString line = QString::fromUtf8(index.readLine());
        if (line.endsWith('\n'))
            line.chop(1);
        return line.split('\t');
    };
    const QStringList header = readRow();
    const qsizetype pathColumn = header.indexOf("path");
    const qsizetype sourceColumn = header.indexOf("source");
    QVERIFY(pathColumn >= 0 && sourceColumn >= 0);
    QSet<QString> named;
    while (!index.atEnd()) {
        const QStringList row = readRow();
        QVERIFY(row.size() > std::max(pathColumn, sourceColumn));
        QVERIFY2(!row.at(sourceColumn).isEmpty(), qPrintable(row.at(pathColumn) + " names no source"));
        named.insert(row.at(pathColumn));
    }
    for (const Answer &a : m_answers)
        QVERIFY2(named.contains(a.fixture), qPrintable(a.fixture + " is not in INDEX.tsv"));
}

QTEST_GUILESS_MAIN(TestShippedTable)
#include "tst_shippedtable.moc"
