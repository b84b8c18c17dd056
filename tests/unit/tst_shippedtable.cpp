#include "main/batch/SearchFile.h"
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"
#include "main/lookup/AnswerJudge.h"
#include "main/lookup/DomainLookup.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/StatusLog.h"
#include "platform/MousePointer.h"
#include "platform/ScriptedPrompter.h"
#include "tests/support/BatchTestKit.h"
#include "tests/support/FakeWhoisServer.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

// The shipped extension table judged on answers captured from the real servers.
//
// Every "available" answer kept for an entry's own server must read as not
// registered and every "registered" answer as registered, judged by the function the
// lookups and the batch search use. Then, for every registry platform and every own
// server the table relies on, a recent free answer and a registered answer are
// replayed on the server's real name (inside the test's network namespace, where a
// hosts file written from the table gives each server a loopback address) through
// the real single lookup and the real batch search.
namespace {

struct Capture {
    QString path; // <server>/<tld>/<file>, relative to the fixture folder
    QString server;
    QString kind;
    QString date;
    QString platform;
};

QList<QHash<QString, QString>> ReadTsv(const QString &path) {
    QList<QHash<QString, QString>> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    const QStringList header = QString::fromUtf8(file.readLine()).trimmed().split('\t');
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split('\t');
        QHash<QString, QString> row;
        for (qsizetype i = 0; i < header.size(); ++i)
            row.insert(header.at(i), cells.value(i));
        rows.append(row);
    }
    return rows;
}

// One replay: a name under the entry's extension, the answer its server gives, and
// whether that answer says the name is free.
struct Replay {
    QString group; // the platform, or "own: <host>"
    QString name;
    QString server;
    QString fixture;
    bool free = false;
    bool judged = true; // the entry has a marker: its free answers read free
    // Non-empty: the free answer as its registry might word it one day, this marker
    // replaced by a wording the table does not know. It must give no verdict.
    QString changedMarker;

    QByteArray Answer() const {
        QByteArray answer = FakeWhoisServer::ReadFixture("whois/" + fixture);
        if (!changedMarker.isEmpty()) {
            const qsizetype at = answer.toLower().indexOf(changedMarker.toLatin1().toLower());
            answer.replace(at, changedMarker.size(), "This name is not in our records.");
        }
        return answer;
    }
    AnswerVerdict Expected() const {
        if (!free)
            return AnswerVerdict::Registered;
        return judged && changedMarker.isEmpty() ? AnswerVerdict::NotRegistered : AnswerVerdict::NoVerdict;
    }
    // The batch row: "Yes", "No", or "Error" for no verdict.
    QString ExpectedRow() const {
        switch (Expected()) {
        case AnswerVerdict::NotRegistered:
            return QStringLiteral("Yes");
        case AnswerVerdict::Registered:
            return QStringLiteral("No");
        case AnswerVerdict::NoVerdict:
            break;
        }
        return QStringLiteral("Error");
    }
};

// Host name -> loopback address, from the namespace's hosts file.
QHash<QString, QString> ReadHosts() {
    QHash<QString, QString> addresses;
    QFile file(QStringLiteral("/etc/hosts"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return addresses;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        for (qsizetype i = 1; i < parts.size(); ++i)
            addresses.insert(parts.at(i).toLower(), parts.at(0));
    }
    return addresses;
}

} // namespace

class TestShippedTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsCleanly();
    void answers_data();
    void answers();
    void everyFixtureHasItsSource();
    void replaysCoverEveryPlatformAndOwnServer();
    void lookupEngineJudgesReplays();
    void batchSearchJudgesReplays();

private:
    struct Answer {
        QString extension;
        QString marker;
        QString rule;
        QString fixture;
        bool available = false;
    };

    void chooseReplays();
    bool startServers();

    QByteArray m_tableText;
    ExtensionTable m_table;
    ExtensionTable::LoadResult m_load;
    QList<Answer> m_answers;
    QDir m_fixtures;
    QList<Capture> m_captures;
    QHash<QString, QString> m_groupOf; // extension -> platform of its evidence
    QStringList m_groups;              // every platform and own server the table relies on
    QSet<QString> m_recordedOnly;      // groups whose evidence the facts record without an answer
    QSet<QString> m_lookupOnly;        // servers listed without a marker: nothing reads free
    QList<Replay> m_replays;
    std::map<QString, std::unique_ptr<FakeWhoisServer>> m_servers; // by host name
};

void TestShippedTable::initTestCase() {
    QFile tableFile(TestPaths::SourceDir() + "/data/domains42.tlr");
    QVERIFY(tableFile.open(QIODevice::ReadOnly));
    m_tableText = tableFile.readAll();
    m_load = m_table.LoadText(m_tableText);
    m_fixtures = QDir(TestPaths::Fixture("whois"));
    for (const ExtensionEntry &entry : m_table.Entries()) {
        const QDir server(m_fixtures.filePath(entry.Server()));
        if (!entry.HasWhoisServer() || !server.exists())
            continue;
        for (const QString &tld : server.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir folder(server.filePath(tld));
            for (const QString &file : folder.entryList({"*.txt"}, QDir::Files, QDir::Name)) {
                const QString kind = file.section('.', 0, 0);
                if (kind != "available" && kind != "registered")
                    continue;
                m_answers.append({entry.Extension(), entry.Marker(), entry.RegisteredRule(),
                                  entry.Server() + "/" + tld + "/" + file, kind == "available"});
            }
        }
    }
    // Without answers the judging rows below would prove nothing.
    QVERIFY2(!m_answers.isEmpty(), "no entry of the shipped table has captured answers");

    for (const auto &row : ReadTsv(m_fixtures.filePath("INDEX.tsv")))
        m_captures.append({row.value("path"), row.value("server"), row.value("kind"), row.value("date"),
                           row.value("platform")});
    QSet<QString> withCapture;
    for (const auto &row : ReadTsv(TestPaths::SourceDir() + "/data/tools/table_evidence.tsv")) {
        const QString group = row.value("platform");
        m_groupOf.insert(row.value("extension"), group);
        if (!m_groups.contains(group))
            m_groups.append(group);
        (row.value("evidence").endsWith("(recorded)") ? m_recordedOnly : withCapture).insert(group);
        if (row.value("evidence") == QLatin1String("lookup only"))
            m_lookupOnly.insert(group);
    }
    m_recordedOnly.subtract(withCapture);
    QVERIFY2(!m_groups.isEmpty(), "data/tools/table_evidence.tsv names no platform");
    chooseReplays();
    QVERIFY(startServers());
}

// Per platform or own server: the first entry whose own server has a recent free
// answer among the group's captures (else the group's first entry), the group's
// newest recent free answer and its newest registered answer, the entry's own first.
void TestShippedTable::chooseReplays() {
    int n = 0;
    for (const QString &group : std::as_const(m_groups)) {
        QList<const ExtensionEntry *> entries;
        for (const ExtensionEntry &entry : m_table.Entries())
            if (m_groupOf.value(entry.Extension()) == group)
                entries.append(&entry);
        if (entries.isEmpty())
            continue;
        const auto inGroup = [&](const Capture &c, const QString &host) {
            return c.server == host || c.platform == group;
        };
        const auto newest = [&](const QString &kind, const QString &host, bool recentOnly) {
            const Capture *best = nullptr;
            for (const Capture &c : std::as_const(m_captures)) {
                if (c.kind != kind || !inGroup(c, host) || (recentOnly && c.date < "2021"))
                    continue;
                const bool better = !best || (c.server == host) > (best->server == host) ||
                                    ((c.server == host) == (best->server == host) && c.date > best->date);
                if (better)
                    best = &c;
            }
            return best;
        };
        const ExtensionEntry *chosen = entries.first();
        for (const ExtensionEntry *entry : entries) {
            const Capture *c = newest("available", entry->Server(), true);
            if (c && c->server == entry->Server()) {
                chosen = entry;
                break;
            }
        }
        const QString host = chosen->Server();
        for (const auto &[kind, free] :
             {std::pair{QStringLiteral("available"), true}, std::pair{QStringLiteral("registered"), false}}) {
            const Capture *c = newest(kind, host, free);
            if (!c)
                continue;
            const QString name =
                QStringLiteral("%1%2.%3").arg(free ? "free" : "taken").arg(++n).arg(chosen->Extension());
            m_replays.append({group, name, host, c->path, free, !chosen->Marker().isEmpty(), {}});
            // The same free answer in a wording the table does not know.
            const QString marker = chosen->Marker();
            if (free && !marker.isEmpty() && !marker.startsWith('!') &&
                FakeWhoisServer::ReadFixture("whois/" + c->path).toLower().contains(marker.toLatin1().toLower()))
                m_replays.append({group, QStringLiteral("changed%1.%2").arg(++n).arg(chosen->Extension()), host,
                                  c->path, true, true, marker});
        }
    }
}

bool TestShippedTable::startServers() {
    const QHash<QString, QString> addresses = ReadHosts();
    for (const Replay &replay : std::as_const(m_replays)) {
        auto &server = m_servers[replay.server];
        if (!server) {
            const QString address = addresses.value(replay.server.toLower());
            if (address.isEmpty()) {
                qWarning("%s has no address in the namespace's hosts file", qPrintable(replay.server));
                return false;
            }
            server = std::make_unique<FakeWhoisServer>();
            if (!server->Listen(QHostAddress(address), 43)) {
                qWarning("cannot listen on %s:43 for %s", qPrintable(address), qPrintable(replay.server));
                return false;
            }
            server->SetDefaultAnswer({"replay: unexpected query\r\n"});
        }
        FakeWhoisServer::Answer answer;
        answer.text = replay.Answer();
        server->SetAnswer(replay.name.toUtf8(), answer);
    }
    return true;
}

void TestShippedTable::loadsCleanly() {
    QVERIFY2(m_load.fileRead, qPrintable(m_load.error));
    QVERIFY2(m_load.problems.isEmpty(), qPrintable(m_load.problems.join("; ")));
    QVERIFY(m_table.Count() >= 1000);
    QVERIFY(m_table.DataFileVersion().toDouble() > 0);
    // The program asks the com/net registry for these; the choosers list them anyway.
    QVERIFY(!m_table.Contains("com"));
    QVERIFY(!m_table.Contains("net"));
    // edu goes to the table's server, not to the com/net registry.
    QVERIFY(m_table.Contains("edu"));
    QCOMPARE(m_table.Find("edu")->Server(), "whois.educause.edu");
    // A server that answered "not found" for a registered .tv name is not asked:
    // tv is served by its RDAP service alone.
    QVERIFY(m_table.Contains("tv"));
    QVERIFY(!m_table.Find("tv")->HasWhoisServer());
    QVERIFY(m_table.Find("tv")->Marker().isEmpty());
    QVERIFY(m_table.Find("tv")->RdapBase().startsWith("https://"));
    // Port-43 entries carry their RDAP base where the registry has one.
    QCOMPARE(m_table.Find("aaa")->RdapBase(), QStringLiteral("https://rdap.nic.aaa/"));
    int rdapOnly = 0;
    for (const ExtensionEntry &entry : m_table.Entries()) {
        if (entry.HasWhoisServer())
            continue;
        ++rdapOnly;
        QVERIFY2(entry.Marker().isEmpty() && entry.RdapBase().startsWith("https://"),
                 qPrintable(entry.Extension()));
    }
    QVERIFY(rdapOnly > 0);
    // The TABs of a TAB-separated answer are part of the marker as loaded.
    QCOMPARE(m_table.Find("lt")->Marker(), QStringLiteral("Status:\t\t\tavailable"));
}

void TestShippedTable::answers_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("available");
    for (const Answer &a : m_answers)
        QTest::addRow("%s: %s", qPrintable(a.extension), qPrintable(a.fixture))
            << a.marker << a.rule << a.fixture << a.available;
}

// Both sides: a free answer reads free by the marker (or, without a marker, gives no
// verdict), a registered one reads registered by the rule.
void TestShippedTable::answers() {
    QFETCH(QString, marker);
    QFETCH(QString, rule);
    QFETCH(QString, fixture);
    QFETCH(bool, available);
    QFile file(m_fixtures.filePath(fixture));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray answer = file.readAll();
    QVERIFY(!answer.isEmpty());
    const AnswerVerdict expected = !available         ? AnswerVerdict::Registered
                                   : marker.isEmpty() ? AnswerVerdict::NoVerdict
                                                      : AnswerVerdict::NotRegistered;
    QCOMPARE(JudgeAnswer(answer, marker, rule), expected);
}

void TestShippedTable::everyFixtureHasItsSource() {
    QSet<QString> named;
    for (const auto &row : ReadTsv(m_fixtures.filePath("INDEX.tsv"))) {
        QVERIFY2(!row.value("source").isEmpty(), qPrintable(row.value("path") + " names no source"));
        named.insert(row.value("path"));
    }
    for (const Answer &a : m_answers)
        QVERIFY2(named.contains(a.fixture), qPrintable(a.fixture + " is not in INDEX.tsv"));
}

void TestShippedTable::replaysCoverEveryPlatformAndOwnServer() {
    QSet<QString> withFree, withTaken;
    for (const Replay &replay : std::as_const(m_replays))
        (replay.free ? withFree : withTaken).insert(replay.group);
    for (const QString &group : std::as_const(m_groups)) {
        // Only an entry whose free answer the facts record without keeping it has none,
        // and a server without a marker needs none.
        if (!m_recordedOnly.contains(group) && !m_lookupOnly.contains(group))
            QVERIFY2(withFree.contains(group), qPrintable(group + ": no recent free answer to replay"));
    }
    // Some platforms and servers have no registered answer captured (data/COVERAGE.md);
    // most have.
    QVERIFY(withFree.size() > 70);
    QVERIFY(withTaken.size() > 60);
    // Every platform's free wording is also replayed changed.
    QSet<QString> changed;
    for (const Replay &replay : std::as_const(m_replays))
        if (!replay.changedMarker.isEmpty())
            changed.insert(replay.group);
    QVERIFY(changed.size() > 60);
}

void TestShippedTable::lookupEngineJudgesReplays() {
    const ServerSettings servers;
    platform::MousePointer pointer;
    SharedState shared;
    shared.pointer = &pointer;
    StatusLog log;
    platform::ScriptedPrompter prompter;
    DomainLookup engine{m_table, servers, shared, log, prompter, {}};
    engine.State().boxes.extensions = LookupChooserItems(m_table);
    QStringList wrong;
    for (const Replay &replay : std::as_const(m_replays)) {
        engine.State().boxes.name = replay.name;
        engine.State().boxes.chosen = 0;
        QSignalSpy ended(&engine, &DomainLookup::Finished);
        engine.Start(engine.State().boxes);
        QVERIFY2(!engine.LookupInProgress() || ended.wait(20000), qPrintable(replay.name));
        const AnswerVerdict expected = replay.Expected();
        const bool readFree = engine.State().result == DomainLookup::NotRegisteredText().toLatin1();
        // The server of the entry was asked for the very name.
        const QList<QByteArray> &asked = m_servers.at(replay.server)->Queries();
        if (engine.Verdict().verdict != expected || readFree != (expected == AnswerVerdict::NotRegistered) ||
            asked.isEmpty() || asked.last() != replay.name.toUtf8())
            wrong.append(replay.name + " (" + replay.group + ", " + replay.fixture + ")");
    }
    QVERIFY2(wrong.isEmpty(), qPrintable("judged wrongly: " + wrong.join("; ")));
}

void TestShippedTable::batchSearchJudgesReplays() {
    BatchKit kit(m_tableText);
    QByteArray file;
    for (const Replay &replay : std::as_const(m_replays))
        file += replay.name.toUtf8() + "\r\n\r\n";
    kit.search.List().ImportRows(SearchFile::Parse(file));
    QCOMPARE(kit.search.Model().Count(), qint32(m_replays.size()));
    kit.search.Engine().StartOrStop();
    QVERIFY(QTest::qWaitFor([&] { return !kit.search.Engine().Running(); }, 60000));
    QHash<QString, QString> verdicts;
    for (qint32 i = 0; i < kit.search.Model().Count(); ++i)
        verdicts.insert(kit.search.Model().Row(i).text, kit.search.Model().Row(i).available);
    QStringList wrong;
    for (const Replay &replay : std::as_const(m_replays))
        if (verdicts.value(replay.name) != replay.ExpectedRow())
            wrong.append(replay.name + " (" + replay.group + ", " + replay.fixture +
                         "): " + verdicts.value(replay.name));
    QVERIFY2(wrong.isEmpty(), qPrintable("judged wrongly: " + wrong.join("; ")));
    QVERIFY(kit.errors.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestShippedTable)
#include "tst_shippedtable.moc"
