/*
 * Tests how the text of a lookup answer is turned into one of three verdicts: registered, not
 * registered, or none. JudgeAnswer weighs three things, namely refusal wordings, the marker of the
 * extension, and a rule that recognises registered names. The tests feed it captured answers from
 * the fixture folders along with short made-up ones. The data functions read the index files or
 * walk the folders to build their rows, and each checks a minimum count so that missing fixtures
 * fail the run. The test functions then load the shipped extension table afresh where they need a
 * marker or a rule from it.
 */
#include "main/lookup/AnswerJudge.h"
#include "main/lookup/ExtensionTable.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTest>

// Answers that say neither free nor taken (throttled, unsupported, refused, empty)
// are no verdict under both marker forms; answers that do say free or taken never
// hold a refusal wording.
class TestAnswerJudge : public QObject {
    Q_OBJECT
private slots:
    void refusalsAreNoVerdict_data();
    void refusalsAreNoVerdict();
    void refusalWordingsArePlainAscii();
    void verdictAnswersHoldNoRefusal_data();
    void verdictAnswersHoldNoRefusal();
    void blankAnswersAreNoVerdict_data();
    void blankAnswersAreNoVerdict();
    void markerDecidesOtherAnswers_data();
    void markerDecidesOtherAnswers();
    void platformsJudgeBothSides_data();
    void platformsJudgeBothSides();
};

namespace {

// Ends the whole run when a file cannot be read. The function returns a value, so it cannot use
// QVERIFY, and an empty result would pass for a blank answer.
QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The marker the shipped table gives the captured server, or a stand-in that the
// answer holds, so that the marker alone would call the name free.
QString markerFor(const ExtensionTable &table, const QString &tld, const QByteArray &answer) {
    if (const ExtensionEntry *entry = table.Find(tld))
        return entry->Marker();
    // Takes the last line, without the blanks around it: "% x\r\n denied\r\n" gives "denied".
    // Latin-1 maps each byte to one character, so the marker still matches the bytes it came from.
    const QList<QByteArray> lines = answer.trimmed().split('\n');
    return QString::fromLatin1(lines.isEmpty() ? QByteArray() : lines.last().trimmed());
}

} // namespace

void TestAnswerJudge::refusalsAreNoVerdict_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("tld");
    ExtensionTable table;
    QVERIFY(
        table.LoadFile(QDir(TestPaths::SourceDir()).filePath(QStringLiteral("data/domains42.tlr"))).fileRead);
    const QString index = TestPaths::Fixture(QStringLiteral("noverdict/INDEX.tsv"));
    const QList<QByteArray> lines = readFile(index).split('\n');
    int rows = 0;
    // The first line holds the column names. Lines with fewer than four fields, such as the empty
    // piece after the last line end, are passed over.
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 4)
            continue;
        const QString file = QString::fromUtf8(fields.at(0));
        const QString tld = QString::fromUtf8(fields.at(2));
        QTest::newRow(qPrintable(file))
            << readFile(TestPaths::Fixture(QStringLiteral("noverdict/") + file)) << tld;
        ++rows;
    }
    QVERIFY2(rows >= 30, "the no-verdict fixtures are missing");
}

void TestAnswerJudge::refusalsAreNoVerdict() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, tld);
    ExtensionTable table;
    table.LoadFile(QDir(TestPaths::SourceDir()).filePath(QStringLiteral("data/domains42.tlr")));
    // Checked first, so that a missing verdict below is known to come with a refusal wording and
    // not just from a marker that failed to match.
    QVERIFY2(!RefusalIn(answer).isEmpty(), "no refusal wording found");
    const QString marker = markerFor(table, tld, answer);
    // Drops the "!" if there is one, so both forms are built from the same text: "!Status: active"
    // gives "Status: active" and "!Status: active". By the marker alone at least one form would
    // often read as free, so the refusal has to win over it.
    const QString bare = marker.startsWith(QLatin1Char('!')) ? marker.mid(1) : marker;
    // Both marker forms, and a marker that the answer itself holds.
    for (const QString &form : {bare, QStringLiteral("!") + bare, QStringLiteral("!not in any answer")})
        QCOMPARE(JudgeAnswer(answer, form, SharedRegisteredRule()), AnswerVerdict::NoVerdict);
}

// Answers are searched for the wordings with ASCII letters folded only, which is
// whole only while every wording is ASCII.
void TestAnswerJudge::refusalWordingsArePlainAscii() {
    for (const QString &wording : RefusalWordings()) {
        // An empty wording would be found in each answer and turn it into a refusal.
        QVERIFY(!wording.isEmpty());
        for (const QChar c : wording)
            QVERIFY2(c.unicode() < 0x80, qPrintable(wording));
    }
}

void TestAnswerJudge::verdictAnswersHoldNoRefusal_data() {
    QTest::addColumn<QString>("path");
    int rows = 0;
    for (const QString &folder :
         {QStringLiteral("whois"), QStringLiteral("lookup"), QStringLiteral("batch")}) {
        // Picks up the .txt files at any depth, which leaves out the index tables stored beside
        // them.
        QDirIterator it(TestPaths::Fixture(folder), {QStringLiteral("*.txt")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(QDir(TestPaths::Fixture(QString())).relativeFilePath(path))) << path;
            ++rows;
        }
    }
    QVERIFY2(rows >= 150, "the captured answers are missing");
}

void TestAnswerJudge::verdictAnswersHoldNoRefusal() {
    QFETCH(QString, path);
    const QByteArray answer = readFile(path);
    // Guards against wordings that are too broad: one that also occurs in a genuine answer would
    // take the verdict away from it.
    QCOMPARE(RefusalIn(answer), QString());
    QVERIFY(!AnswerIsBlank(answer));
}

void TestAnswerJudge::blankAnswersAreNoVerdict_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("a line end") << QByteArray("\r\n");
    QTest::newRow("blanks and tabs") << QByteArray(" \t \n\n \r\n");
}

// An inverted marker is missing from a blank answer, which would normally mean a free name.
// Blankness must therefore be settled before the marker is looked at, also for an empty marker and
// for a lone "!".
void TestAnswerJudge::blankAnswersAreNoVerdict() {
    QFETCH(QByteArray, answer);
    for (const QString &marker :
         {QString(), QStringLiteral("!Status: active"), QStringLiteral("Status: free"), QStringLiteral("!")})
        QCOMPARE(JudgeAnswer(answer, marker, SharedRegisteredRule()), AnswerVerdict::NoVerdict);
}

void TestAnswerJudge::markerDecidesOtherAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<AnswerVerdict>("verdict");
    const QByteArray afnicFree = "%% No entries found in the AFNIC Database.\r\n";
    QTest::newRow("afnic free") << afnicFree << "%% No entries found in the AFNIC Database."
                                << AnswerVerdict::NotRegistered;
    // The answer ends with the very text of the marker, so the marker alone would call the name
    // free. The refusal earlier in the text must decide.
    QTest::newRow("afnic throttled ends like free")
        << QByteArray("%%\n%% Too many requests...\n%%\n\n") + afnicFree
        << "%% No entries found in the AFNIC Database." << AnswerVerdict::NoVerdict;
    QTest::newRow("refusal in another letter case")
        << QByteArray("tld IS NOT SUPPORTED.\r\n") << "!Domain Name:" << AnswerVerdict::NoVerdict;
    // A Latin-1 letter is not the ASCII letter it resembles, in either case.
    QTest::newRow("refusal wording with a Latin-1 letter is no refusal")
        << QByteArray("TLD is not supp\xd6rted.\r\n") << "!Domain Name:" << AnswerVerdict::NotRegistered;
    QTest::newRow("plain, present") << QByteArray("Status: free\n") << "Status: free"
                                    << AnswerVerdict::NotRegistered;
    // Absence of a plain marker is not enough for "registered"; the registered rule has to
    // recognise the answer as well. The next row lacks both and stays without a verdict.
    QTest::newRow("plain, absent") << QByteArray("Status: connect\n") << "Status: free"
                                   << AnswerVerdict::Registered;
    // Neither side: a wording the table does not know is never read as taken.
    QTest::newRow("plain, absent, not recognised")
        << QByteArray("Status: gone\n") << "Status: free" << AnswerVerdict::NoVerdict;
    // The marker speaks for free and the registrar line for taken. Neither side wins, so there is
    // no verdict.
    QTest::newRow("both sides") << QByteArray("Status: free\nRegistrar: none\n") << "Status: free"
                                << AnswerVerdict::NoVerdict;
    // With an empty marker the registered rule is all that is left. It can show that a name is
    // taken but never that it is free, as the next row shows.
    QTest::newRow("no marker, registered")
        << QByteArray("nserver: ns1.example.at\n") << "" << AnswerVerdict::Registered;
    QTest::newRow("no marker, free") << QByteArray("% nothing found\n") << "" << AnswerVerdict::NoVerdict;
    QTest::newRow("inverted, present") << QByteArray("Status: active\nCreation Date: 2001\n")
                                       << "!Status: active" << AnswerVerdict::Registered;
    // A missing inverted marker does count as free, as long as the answer holds no refusal.
    QTest::newRow("inverted, absent")
        << QByteArray("x.pt no match\n") << "!Status: active" << AnswerVerdict::NotRegistered;
}

void TestAnswerJudge::markerDecidesOtherAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, marker);
    QFETCH(AnswerVerdict, verdict);
    QCOMPARE(JudgeAnswer(answer, marker, SharedRegisteredRule()), verdict);
}

// For every registry platform of the shipped table, its captured free and registered
// answers, and a free answer whose wording has changed since (the marker's text
// replaced): free, taken, and no verdict, judged by the table entry of the answer's
// extension.
void TestAnswerJudge::platformsJudgeBothSides_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("tld");
    QTest::addColumn<AnswerVerdict>("verdict");
    ExtensionTable table;
    QVERIFY(
        table.LoadFile(QDir(TestPaths::SourceDir()).filePath(QStringLiteral("data/domains42.tlr"))).fileRead);
    const QList<QByteArray> lines =
        readFile(TestPaths::Fixture(QStringLiteral("whois/INDEX.tsv"))).split('\n');
    // Keeps the first usable answer for each pair of platform and kind, so a platform shared by
    // many extensions is not tested again for each of them.
    QSet<QString> done; // platform and kind
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() < 9)
            continue;
        const QString path = QString::fromUtf8(f.at(0)), tld = QString::fromUtf8(f.at(2));
        const QString kind = QString::fromUtf8(f.at(3)), platform = QString::fromUtf8(f.at(8));
        const ExtensionEntry *entry = table.Find(tld);
        // Inverted and empty markers are left out, because the changed-wording row needs a marker
        // whose text stands in the free answer and can be replaced there.
        if (platform.isEmpty() || !entry || entry->Marker().isEmpty() || entry->Marker().startsWith('!') ||
            done.contains(platform + kind))
            continue;
        done.insert(platform + kind);
        const QByteArray answer = readFile(TestPaths::Fixture(QStringLiteral("whois/") + path));
        const QString row = platform + QStringLiteral(": ") + path;
        // A registered answer makes one row. Any other kind is taken as free and makes two: as
        // captured, and with the marker's text replaced.
        if (kind == QLatin1String("registered")) {
            QTest::newRow(qPrintable(row)) << answer << tld << AnswerVerdict::Registered;
            continue;
        }
        QTest::newRow(qPrintable(row)) << answer << tld << AnswerVerdict::NotRegistered;
        QByteArray changed = answer;
        const QByteArray marker = entry->Marker().toLatin1();
        // Searches lower-case copies, since the answer may differ from the marker in letter case.
        // Lowering keeps the length, so the position found also holds in the original bytes, where
        // the text is then replaced.
        const qsizetype at = changed.toLower().indexOf(marker.toLower());
        QVERIFY(at >= 0);
        changed.replace(at, marker.size(), "This name is not in our records.");
        QTest::newRow(qPrintable(row + QStringLiteral(", wording changed")))
            << changed << tld << AnswerVerdict::NoVerdict;
    }
    // Counts pairs of platform and kind and not platforms: ten platforms with both kinds already
    // make 20.
    QVERIFY2(done.size() >= 20, "the platforms' captured answers are missing");
}

void TestAnswerJudge::platformsJudgeBothSides() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, tld);
    QFETCH(AnswerVerdict, verdict);
    ExtensionTable table;
    table.LoadFile(QDir(TestPaths::SourceDir()).filePath(QStringLiteral("data/domains42.tlr")));
    const ExtensionEntry *entry = table.Find(tld);
    QVERIFY(entry);
    // Uses the registered rule of the entry itself, where the tests above pass the shared one, so
    // the marker and the rule are tested together as the table pairs them.
    QCOMPARE(JudgeAnswer(answer, entry->Marker(), entry->RegisteredRule()), verdict);
    // The reason must say that the answer was not recognised. A refusal or a blank answer would
    // give the same verdict, but for a different cause.
    if (verdict == AnswerVerdict::NoVerdict)
        QCOMPARE(NoVerdictReason(answer), UnrecognisedAnswerReason());
}

QTEST_GUILESS_MAIN(TestAnswerJudge)
#include "tst_answerjudge.moc"
