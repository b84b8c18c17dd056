#include "main/batch/SearchFile.h"
#include "tests/support/BatchTestKit.h"
#include "tests/support/FakeWhoisServer.h"

#include <QRegularExpression>
#include <QTest>

// A farm of registries that limit their clients the ways real ones do, and some
// that do not answer at all. Every row a server can answer gets its verdict in one
// run; the rows of servers that cannot fail in their rows only.

namespace {

const QByteArray kTable =
    "#5\r\n"
    "uk\twhois.nic.uk\tThis domain name has not been registered.\thttps://reg.test/uk?d=%{DOMAIN}\r\n"
    "de\twhois.denic.de\tStatus: free\thttps://reg.test/de?d=%{DOMAIN}\r\n"
    "fr\twhois.nic.fr\t%% NOT FOUND\thttps://reg.test/fr?d=%{DOMAIN}\r\n"
    "pt\twhois.dns.pt\t!Status: active\thttps://reg.test/pt?d=%{DOMAIN}\r\n"
    "za\twhois.nic.za\tAvailable\thttps://reg.test/za?d=%{DOMAIN}\r\n"
    "edu\twhois.educause.edu\tNO MATCH:\thttps://reg.test/edu?d=%{DOMAIN}\r\n"
    "bad\twhois.unresolvable.invalid\tFree\thttps://reg.test/bad?d=%{DOMAIN}\r\n";

FakeWhoisServer::Answer text(const QByteArray &body) {
    FakeWhoisServer::Answer a;
    a.text = body;
    return a;
}

// A registered answer as registries give it.
QByteArray registered(const QByteArray &name) {
    return "Domain Name: " + name + "\r\nRegistrar: Example Registrar\r\nCreation Date: 2001-02-03\r\n"
                                    "Status: active\r\n";
}

// Rows "freeN.ext" and "takenN.ext", alternating; the free ones get the free
// answer, the taken ones the server's default.
QList<QByteArray> names(const QByteArray &extension, int count) {
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list << (i % 2 ? "taken" : "free") + QByteArray::number(i) + "." + extension;
    return list;
}

void serve(FakeWhoisServer &server, const QList<QByteArray> &rows, const QByteArray &freeAnswer) {
    for (const QByteArray &row : rows)
        server.SetAnswer(row, text(row.startsWith("free") ? freeAnswer : registered(row)));
}

QByteArray searchFile(const QList<QList<QByteArray>> &groups) {
    // Interleaved, as a real list mixes extensions.
    QByteArray file;
    for (int i = 0;; ++i) {
        bool any = false;
        for (const QList<QByteArray> &group : groups) {
            if (i < group.size()) {
                file += group.at(i) + "\r\n\r\n";
                any = true;
            }
        }
        if (!any)
            return file;
    }
}

bool runSearch(BatchKit &kit, int timeoutMs) {
    kit.search.Engine().StartOrStop();
    return QTest::qWaitFor([&] { return !kit.search.Engine().Running(); }, timeoutMs);
}

QString expectedFor(const QString &name) {
    return name.startsWith("free") ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

class TestBatchFarm : public QObject {
    Q_OBJECT
private slots:
    void limitedRegistriesJudgeEveryRow();
    void deadServersCostOneWait();
};

// A quota that names its refill time (Nominet's wording), a cap on connections at
// once past which connections are reset, and a quota past which connections close
// without a byte: every row still gets its verdict, in one run.
void TestBatchFarm::limitedRegistriesJudgeEveryRow() {
    FakeWhoisServer registry, nominet, denic, afnic;
    QVERIFY(registry.Listen(QHostAddress("127.0.0.2")));
    QVERIFY(nominet.Listen(QHostAddress("127.0.0.11")));
    QVERIFY(denic.Listen(QHostAddress("127.0.0.10")));
    QVERIFY(afnic.Listen(QHostAddress("127.0.0.14")));

    nominet.SetLimits({0, 4, 600,
                       "Error for \"x.co.uk\".\r\n\r\nthe WHOIS query quota for 127.0.0.1 has been exceeded\r\n"
                       "and will be replenished in %1 seconds\r\n"});
    denic.SetLimits({2, 0, 0, {}});
    afnic.SetLimits({0, 3, 400, {}});

    const auto uk = names("uk", 12), de = names("de", 12), fr = names("fr", 10), com = names("com", 6);
    serve(nominet, uk, "This domain name has not been registered.\r\n");
    serve(denic, de, FakeWhoisServer::ReadFixture("batch/denic-de-available.txt"));
    serve(afnic, fr, "%% NOT FOUND\r\n");
    serve(registry, com, FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt"));
    // Slow enough that the cap is met: several connections are open at once.
    for (const QByteArray &row : de) {
        FakeWhoisServer::Answer a = text(row.startsWith("free")
                                             ? FakeWhoisServer::ReadFixture("batch/denic-de-available.txt")
                                             : registered(row));
        a.replyDelayMs = 60;
        denic.SetAnswer(row, a);
    }

    BatchKit kit(kTable);
    kit.search.List().ImportRows(SearchFile::Parse(searchFile({uk, de, fr, com})));
    QVERIFY(runSearch(kit, 60000));

    for (qint32 i = 0; i < kit.search.Model().Count(); ++i) {
        const SearchRow &row = kit.search.Model().Row(i);
        QVERIFY2(row.available == expectedFor(row.text),
                 qPrintable(row.text + ": " + row.available + " " + row.errorReason));
    }
    QVERIFY(kit.prompter.Messages().isEmpty());
    QVERIFY(kit.LogTexts().contains("Domain search completed."));

    // Each limit was met, and obeyed.
    QVERIFY(nominet.QuotaRefusals() > 0);
    QVERIFY(denic.CapResets() > 0);
    QVERIFY(afnic.QuotaRefusals() > 0);
    const QStringList log = kit.LogTexts();
    const auto logged = [&](const char *pattern) {
        return !log.filter(QRegularExpression(QLatin1String(pattern))).isEmpty();
    };
    QVERIFY2(logged("^Pausing queries to whois\\.nic\\.uk for 0\\.\\d+ seconds: The server declined"),
             qPrintable(log.join('\n')));
    QVERIFY(logged("^Resuming queries to whois\\.nic\\.uk\\.$"));
    QVERIFY(logged("^Asking whois\\.denic\\.de at most [1-4] at a time: The server reset the connection\\.$"));
    QVERIFY(logged("^Pausing queries to whois\\.nic\\.fr for "));
}

// A silent server, a dripping one, a refused one and one whose name does not
// resolve: their rows end "Error" with the reason, a silent server's rows after one
// wait, and the rows of the answering server are all judged.
void TestBatchFarm::deadServersCostOneWait() {
    FakeWhoisServer registry, silent, drip;
    QVERIFY(registry.Listen(QHostAddress("127.0.0.2")));
    QVERIFY(silent.Listen(QHostAddress("127.0.0.13")));
    QVERIFY(drip.Listen(QHostAddress("127.0.0.21")));
    silent.SetDefaultAnswer(FakeWhoisServer::Silent());
    FakeWhoisServer::Answer dripping = text(QByteArray(200, 'x'));
    dripping.pieceSize = 1;
    dripping.pieceDelayMs = 150;
    drip.SetDefaultAnswer(dripping);
    // Nothing listens for whois.educause.edu: its connections are refused.

    const auto com = names("com", 8);
    serve(registry, com, FakeWhoisServer::ReadFixture("batch/verisign-com-available.txt"));
    const QList<QByteArray> pt = names("pt", 14), za = names("za", 1), edu = names("edu", 3), bad = names("bad", 2);

    BatchKit kit(kTable);
    BatchSearch::Options options;
    options.idleTimeoutMs = 400;
    options.exchangeLimitMs = 1200;
    kit.search.Engine().SetOptions(options);
    kit.search.List().ImportRows(SearchFile::Parse(searchFile({com, pt, za, edu, bad})));
    QVERIFY(runSearch(kit, 30000));

    QVERIFY(kit.prompter.Messages().isEmpty());
    const auto reasonsOf = [&](const QString &extension) {
        QStringList reasons;
        for (qint32 i = 0; i < kit.search.Model().Count(); ++i) {
            const SearchRow &row = kit.search.Model().Row(i);
            if (row.text.endsWith("." + extension)) {
                if (row.available != "Error")
                    reasons << row.text + " reads " + row.available;
                reasons << row.errorReason;
            }
        }
        reasons.removeDuplicates();
        reasons.sort();
        return reasons;
    };
    for (qint32 i = 0; i < kit.search.Model().Count(); ++i) {
        const SearchRow &row = kit.search.Model().Row(i);
        if (row.text.endsWith(".com"))
            QCOMPARE(row.available, expectedFor(row.text));
    }
    // One wait, not one per row: the server is given up after three silent
    // exchanges (with at most four more under way), and its other rows end then.
    const int limit = BatchScheduler::Limits{}.deadAfter + BatchSearch::kSockets - 1;
    QVERIFY2(silent.ConnectionCount() <= limit, qPrintable(QString::number(silent.ConnectionCount())));
    QCOMPARE(reasonsOf("pt"), (QStringList{"The server sent nothing for 0.4 seconds.", "server not answering"}));
    QCOMPARE(reasonsOf("za"), QStringList{"The server did not finish its answer in 1.2 seconds."});
    for (const QString &reason : reasonsOf("edu"))
        QVERIFY2(reason.startsWith("whois.educause.edu could not be reached: ") || reason == "server not answering",
                 qPrintable(reason));
    for (const QString &reason : reasonsOf("bad"))
        QVERIFY2(reason.startsWith("The server's name whois.unresolvable.invalid could not be found"),
                 qPrintable(reason));
    QVERIFY(kit.LogTexts().contains("Domain search completed."));
}

QTEST_GUILESS_MAIN(TestBatchFarm)
#include "tst_batchfarm.moc"
