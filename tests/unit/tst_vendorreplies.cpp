/*
 * Exercises the code that fetches and reads vendor data: HTTP reply framing, version and revision
 * parsing, the services menu file, the choice between two data files, and retry timing with its
 * log text. The reply tests feed a growing buffer to HttpReplyReader and look at its answer after
 * each piece, much as a socket would deliver it. The body helpers, parsers and schedule are tested
 * on their own with literal input. Only the file choice touches the disk, in a temporary
 * directory. Several tables use -1 for "no value", which the test functions match through
 * value_or(-1) or the reader's own -1.
 */
#include "main/vendor/DataFileChoice.h"
#include "main/vendor/DataFileDownload.h"
#include "main/vendor/ReplyReader.h"
#include "main/vendor/RetrySchedule.h"
#include "main/vendor/ServicesFile.h"
#include "main/vendor/VersionReply.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Step = HttpReplyReader::Step;
Q_DECLARE_METATYPE(QList<QByteArray>)

class TestVendorReplies : public QObject {
    Q_OBJECT
private slots:
    void lengthReader_data();
    void lengthReader();
    void lengthReaderLimit_data();
    void lengthReaderLimit();
    void headerBounds();
    void fileTextOfBody_data();
    void fileTextOfBody();
    void announcedVersion_data();
    void announcedVersion();
    void versionReply_data();
    void versionReply();
    void servicesFile_data();
    void servicesFile();
    void higherVersionFile_data();
    void higherVersionFile();
    void retrySchedule();
    void retryLogLine_data();
    void retryLogLine();
};

namespace {

// Writing the answers as letters lets a whole sequence be compared as one string, and a failure
// prints something like WWC. Any step other than Wait or Refuse becomes C.
QString steps(const QList<Step> &list) {
    QString text;
    for (Step step : list)
        text += step == Step::Wait ? u'W' : step == Step::Refuse ? u'R' : u'C';
    return text;
}

} // namespace

// Each row: the reply's pieces in arrival order and the reader's answer after each
// (W wait, R refuse, C complete), the announced length and the body taken.
void TestVendorReplies::lengthReader_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QString>("expected");
    // The length is -1 while none has been accepted, which includes refused replies. The body
    // column is compared only when the last answer is Complete, so rows ending in W or R leave it
    // empty.
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("body");

    const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
    QTest::newRow("header whole, then the body")
        << QList<QByteArray>{header, "hello"} << "WC" << qint64(5) << QByteArray("hello");
    QTest::newRow("one piece completes at once")
        << QList<QByteArray>{header + "hello"} << "C" << qint64(5) << QByteArray("hello");
    QTest::newRow("status in other letter case")
        << QList<QByteArray>{"http/1.1 200 ok\r\ncontent-length: 5\r\n\r\n", "hello"} << "WC" << qint64(5)
        << QByteArray("hello");
    QTest::newRow("any reason phrase")
        << QList<QByteArray>{"HTTP/1.1 200 Fine\r\nContent-Length: 1\r\n\r\nx"} << "C" << qint64(1)
        << QByteArray("x");
    QTest::newRow("protocol 1.0 refused at once")
        << QList<QByteArray>{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"} << "R" << qint64(-1)
        << QByteArray();
    // The status line alone is enough for a refusal; the reader does not wait for the end of the
    // header.
    QTest::newRow("not found refused")
        << QList<QByteArray>{"HTTP/1.1 404 Not Found\r\n"} << "R" << qint64(-1) << QByteArray();
    QTest::newRow("a 200 status line in a later line is not the status")
        << QList<QByteArray>{"HTTP/1.1 404 Not Found\r\nX-Note: HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nno"}
        << "R" << qint64(-1) << QByteArray();
    QTest::newRow("2000 is not 200")
        << QList<QByteArray>{"HTTP/1.1 2000 OK\r\n"} << "R" << qint64(-1) << QByteArray();
    QTest::newRow("length header in capitals, no blank after the colon")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nCONTENT-LENGTH:5\r\n\r\n", "hello"} << "WC" << qint64(5)
        << QByteArray("hello");
    // Until the line break arrives, more digits could follow the 5, so the first piece must wait.
    // After the header is whole, "hel" brings 3 of 5 bytes and waits again, and "lo" completes the
    // body.
    QTest::newRow("length line waits for its line break")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-length: 5", "\r\n\r\n", "hel", "lo"} << "WWWC"
        << qint64(5) << QByteArray("hello");
    QTest::newRow("bare LF line ends")
        << QList<QByteArray>{"HTTP/1.1 200 OK\nContent-length: 3\n", "\nabc"} << "WC" << qint64(3)
        << QByteArray("abc");
    QTest::newRow("CR CR pair in the body is body")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n", "ab\r\rcd"} << "WC" << qint64(6)
        << QByteArray("ab\r\rcd");
    // Surplus bytes are no reason to refuse. Body cuts the buffer at the announced 5 bytes.
    QTest::newRow("more than announced: the body is the announced bytes")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello, and forty-two bytes more"}
        << "C" << qint64(5) << QByteArray("hello");
    // The body so far is 21 bytes of the announced 30, so the reader waits. Taking the 1 from the
    // body's text would complete the reply too early.
    QTest::newRow("length in the body is not a header")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 30\r\n\r\nContent-Length: 1\r\n\r\n"} << "W"
        << qint64(30) << QByteArray();
    QTest::newRow("no length refused")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nServer: x\r\n\r\nhello"} << "R" << qint64(-1) << QByteArray();
    QTest::newRow("no digits refused")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n"} << "R" << qint64(-1) << QByteArray();
    QTest::newRow("signed length refused")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\n"} << "R" << qint64(-1) << QByteArray();
    // Two lengths that disagree leave no single place where the body ends, so neither is taken.
    QTest::newRow("two different lengths refused")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n"} << "R"
        << qint64(-1) << QByteArray();
    // The transfer encoding decides even though a valid length stands beside it, because the
    // length would not describe the chunk framing.
    QTest::newRow("chunked body refused")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n"}
        << "R" << qint64(-1) << QByteArray();
    // The valid length on the earlier line is not reported once the header is refused: the
    // expected value is still -1.
    QTest::newRow("header line without a colon refused")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nnonsense\r\n\r\nhello"} << "R" << qint64(-1)
        << QByteArray();
    QTest::newRow("body still short") << QList<QByteArray>{header, "hel", "l", "o"} << "WWWC" << qint64(5)
                                      << QByteArray("hello");
    // With a length of 0 the reply is complete as soon as the header ends; no further piece is
    // needed.
    QTest::newRow("empty body") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"} << "C"
                                << qint64(0) << QByteArray();
    // A first piece too short to hold the status line waits for the rest.
    QTest::newRow("status cut in the first piece")
        << QList<QByteArray>{"HTTP/1.1 2", "00 OK\r\nContent-Length: 2\r\n\r\nok"} << "WC" << qint64(2)
        << QByteArray("ok");
    // A CR at the end of the buffer may be the first half of CR LF, so it waits. The next row puts
    // another character after the CR, which settles the question and refuses.
    QTest::newRow("no reason phrase, the piece cut between CR and LF")
        << QList<QByteArray>{"HTTP/1.1 200\r", "\nContent-Length: 2\r\n\r\nok"} << "WC" << qint64(2)
        << QByteArray("ok");
    QTest::newRow("a CR inside the status line refused")
        << QList<QByteArray>{"HTTP/1.1 200\rX"} << "R" << qint64(-1) << QByteArray();
    // "HTTX" can no longer grow into the expected status line, so waiting is pointless. "HTTP/1.1
    // 2" above still can, and waits.
    QTest::newRow("a first piece no status begins with")
        << QList<QByteArray>{"HTTX"} << "R" << qint64(-1) << QByteArray();
}

void TestVendorReplies::lengthReader() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QString, expected);
    QFETCH(qint64, length);
    QFETCH(QByteArray, body);
    HttpReplyReader reader;
    QByteArray reply;
    QList<Step> seen;
    for (const QByteArray &piece : pieces) {
        reply += piece;
        // Advance takes everything received so far, not just the new piece, while one reader
        // object is kept for the whole reply.
        seen.append(reader.Advance(reply));
    }
    QCOMPARE(steps(seen), expected);
    QCOMPARE(reader.AnnouncedLength(), length);
    // Body is asked for only after Complete, when the buffer holds all the announced bytes.
    if (seen.last() == Step::Complete)
        QCOMPARE(reader.Body(reply), body);
    // The problem text has to be present exactly when the last answer is Refuse; waiting and
    // complete replies leave it empty.
    QCOMPARE(reader.Problem().isEmpty(), seen.last() != Step::Refuse);
}

void TestVendorReplies::lengthReaderLimit_data() {
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<bool>("refused");
    QTest::newRow("at the limit") << HttpReplyReader::MaxBodyLength << false;
    QTest::newRow("one above") << HttpReplyReader::MaxBodyLength + 1 << true;
    // 40000 does not fit a signed 16-bit number, whose highest value is 32767, so this row fails
    // if the length is ever held in one.
    QTest::newRow("above 16 bits") << qint64(40000) << false;
    QTest::newRow("beyond 64 bits") << qint64(-1) << true; // written as 30 nines below
}

void TestVendorReplies::lengthReaderLimit() {
    QFETCH(qint64, announced);
    QFETCH(bool, refused);
    // Thirty nines lie far beyond the qint64 range of about 9.2e18. The number must be refused and
    // must not wrap into some acceptable length.
    const QByteArray number = announced < 0 ? QByteArray(30, '9') : QByteArray::number(announced);
    HttpReplyReader reader;
    const Step step = reader.Advance("HTTP/1.1 200 OK\r\nContent-Length: " + number + "\r\n\r\n");
    QCOMPARE(step == Step::Refuse, refused);
    if (!refused)
        QCOMPARE(reader.AnnouncedLength(), announced);
}

void TestVendorReplies::headerBounds() {
    // A header that never ends is refused once it passes the limit, not kept growing.
    HttpReplyReader reader;
    QByteArray reply = "HTTP/1.1 200 OK\r\n";
    Step step = reader.Advance(reply);
    // The size bound ends the loop even if the reader never refuses, so such a failure shows up in
    // the comparison below and not as a hang.
    while (step == Step::Wait && reply.size() <= HttpReplyReader::MaxHeaderSize + 100) {
        // Each filler line adds 102 bytes: 10 for the name, colon and blank, 90 letters and the
        // line break. A refusal on the first buffer over the limit therefore comes at most 102
        // bytes past it, within the 200 allowed below.
        reply += "X-Filler: " + QByteArray(90, 'a') + "\r\n";
        step = reader.Advance(reply);
    }
    QCOMPARE(step, Step::Refuse);
    QVERIFY(reply.size() <= HttpReplyReader::MaxHeaderSize + 200);

    // A reply the server ends early says what was missing.
    HttpReplyReader cut;
    // Four of ten body bytes have arrived, so the header is done and the close is blamed on the
    // length. The second reader below has no blank line yet, so its text names the header.
    QCOMPARE(cut.Advance("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf"), Step::Wait);
    QCOMPARE(cut.ProblemAtClose(), QStringLiteral("the reply ended before its announced length"));
    HttpReplyReader early;
    QCOMPARE(early.Advance("HTTP/1.1 200 OK\r\n"), Step::Wait);
    QCOMPARE(early.ProblemAtClose(), QStringLiteral("the reply ended before its header was whole"));
}

void TestVendorReplies::fileTextOfBody_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("ends in a line break: unchanged")
        << QByteArray("#3\r\na\r\n") << QByteArray("#3\r\na\r\n");
    // The "b" survives because the bare LFs become CR LF before the last two characters are
    // replaced. In the other order, "b" and its LF would be the two characters lost.
    QTest::newRow("bare LF body gets CR LF") << QByteArray("#3\na\tb\n") << QByteArray("#3\r\na\tb\r\n");
    // The end is overwritten, not extended: "ab" gives way to CR LF. For an empty body there is
    // nothing to overwrite and the line break is all that is written.
    QTest::newRow("last two characters replaced") << QByteArray("#3\r\nab") << QByteArray("#3\r\n\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray("\r\n");
}

void TestVendorReplies::fileTextOfBody() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, written);
    QCOMPARE(FileTextOfBody(body), written);
}

void TestVendorReplies::announcedVersion_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("version"); // -1: none
    QTest::newRow("plain") << QByteArray("#3\r\nde\t...") << 3;
    QTest::newRow("blanks before the number") << QByteArray("  #  42\r\n") << 42;
    // The number may have a fraction and is rounded to the nearest whole one, so 2.6 announces
    // version 3.
    QTest::newRow("rounded") << QByteArray("#2.6\r\n") << 3;
    // A # without digits still announces version 0, which differs from announcing none. The next
    // row gives none because 40000 exceeds 32767.
    QTest::newRow("no number") << QByteArray("#x\r\n") << 0;
    QTest::newRow("outside 16 bits") << QByteArray("#40000\r\n") << -1;
}

void TestVendorReplies::announcedVersion() {
    QFETCH(QByteArray, body);
    QFETCH(int, version);
    QCOMPARE(DataFileDownload::AnnouncedVersion(body).value_or(-1), version);
    // These two checks do not depend on the row and simply run again with each one. An empty
    // loaded version counts as 0.
    QCOMPARE(DataFileDownload::LoadedVersionNumber(QString()), 0.0);
    QCOMPARE(DataFileDownload::LoadedVersionNumber(QStringLiteral("41")), 41.0);
}

void TestVendorReplies::versionReply_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("revision"); // -1: none
    // The announced 6 bytes fit bodies such as "231", LF, 0xff, LF: three characters of revision
    // and a three-byte end marker.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n";
    QTest::newRow("revision 231") << head + "231\n\xff\n" << true << 231;
    QTest::newRow("blank-led revision") << head + " 42\n\xff\n" << true << 42;
    // The 231 in this row is not compared, since the revision is read only from a complete reply.
    QTest::newRow("waiting for the marker") << head + "231\n" << false << 231;
    // With CR LF the byte after 0xff is a CR, so the sequence LF, 0xff, LF does not occur and the
    // reply is never taken as complete.
    QTest::newRow("CR LF line ends never complete") << head + "231\r\n\xff\r\n" << false << -1;
    // Completeness and a usable revision are separate answers: the marker is there, but just one
    // character stands before it. In the next row three characters are present without a digit,
    // which gives 0 and not "none".
    QTest::newRow("too short for a revision") << QByteArray("1\n\xff\n") << true << -1;
    QTest::newRow("no digits") << head + "abc\n\xff\n" << true << 0;
}

void TestVendorReplies::versionReply() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, complete);
    QFETCH(int, revision);
    QCOMPARE(VersionReplyForm::IsComplete(reply), complete);
    if (complete)
        QCOMPARE(VersionReplyForm::Revision(reply).value_or(-1), revision);
}

void TestVendorReplies::servicesFile_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("three lines and a final break")
        << QByteArray("&A\thttps://a.test/\r\n&B\thttps://b.test/\textra\r\n&C\thttps://c.test/\r\n")
        << QStringList{"&A", "&B", "&C"} << false;
    // A line of blanks ends the list quietly, so stopped stays false. A line with text but no tab,
    // two rows below, also ends it but sets the flag. Entries read before that point are kept in
    // both cases.
    QTest::newRow("blank line hides the rest")
        << QByteArray("A\thttps://a.test/\r\nB\thttps://b.test/\r\n  \r\nC\thttps://c.test/\r\n")
        << QStringList{"A", "B"} << false;
    QTest::newRow("unix line ends") << QByteArray("A\thttps://a.test/\nB\thttps://b.test/\n")
                                    << QStringList{"A", "B"} << false;
    QTest::newRow("line without a tab stops the menu")
        << QByteArray("A\thttps://a.test/\r\nno tab here\r\nC\thttps://c.test/\r\n") << QStringList{"A"}
        << true;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << false;
}

void TestVendorReplies::servicesFile() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, captions);
    QFETCH(bool, stopped);
    const ServicesList list = ServicesFile::Parse(text);
    QStringList got;
    for (const ServiceEntry &entry : list.entries)
        got.append(entry.caption);
    QCOMPARE(got, captions);
    QCOMPARE(list.stoppedAtBadLine, stopped);
    // The parser must hand the placeholder on untouched. value(0) returns a default entry when the
    // list is empty, so a parse failure shows as a mismatch and not as an index out of range.
    const ServicesList placeholder = ServicesFile::Parse("R\thttps://r.test/?d=%{DOMAIN}\r\n");
    QCOMPARE(placeholder.entries.value(0).target, QStringLiteral("https://r.test/?d=%{DOMAIN}"));
}

void TestVendorReplies::higherVersionFile_data() {
    QTest::addColumn<QByteArray>("shipped");
    QTest::addColumn<QByteArray>("downloaded"); // empty: no such file
    QTest::addColumn<bool>("downloadedWins");
    QTest::newRow("downloaded newer") << QByteArray("#2\r\n") << QByteArray("#3\r\n") << true;
    QTest::newRow("shipped newer (a package update)")
        << QByteArray("#4\r\n") << QByteArray("#3\r\n") << false;
    // The downloaded file wins only with a strictly higher version; 3 against 3 keeps the shipped
    // one.
    QTest::newRow("tie keeps the shipped one") << QByteArray("#3\r\n") << QByteArray("#3\r\n") << false;
    QTest::newRow("no download") << QByteArray("#3\r\n") << QByteArray() << false;
    // A shipped file without a version line ranks below version 1, so a numbered download replaces
    // it.
    QTest::newRow("shipped without a version line")
        << QByteArray("de\ta\tb\tc\r\n") << QByteArray("#1\r\n") << true;
}

void TestVendorReplies::higherVersionFile() {
    QFETCH(QByteArray, shipped);
    QFETCH(QByteArray, downloaded);
    QFETCH(bool, downloadedWins);
    QTemporaryDir dir;
    const QString shippedPath = dir.filePath("shipped.tlr");
    const QString downloadedPath = dir.filePath("downloaded.tlr");
    QFile a(shippedPath);
    QVERIFY(a.open(QIODevice::WriteOnly));
    a.write(shipped);
    // The file has to be closed so its buffered bytes are on disk before HigherVersionFile reads
    // it. The second file is closed by its destructor at the end of the block below.
    a.close();
    // An empty column means the download is absent, so no file is created, rather than one with
    // zero bytes.
    if (!downloaded.isEmpty()) {
        QFile b(downloadedPath);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(downloaded);
    }
    QCOMPARE(HigherVersionFile(shippedPath, downloadedPath), downloadedWins ? downloadedPath : shippedPath);
}

// The table fetch's waits: a second, doubling, never more than ten minutes.
void TestVendorReplies::retrySchedule() {
    RetrySchedule schedule;
    QVERIFY(schedule.Retries());
    QList<int> waits;
    for (int i = 0; i < 13; ++i)
        waits.append(schedule.NextWaitMs());
    // After 512 the next doubling would be 1024 seconds, above the 600 limit, so the wait stays at
    // 600 from the eleventh call on.
    const QList<int> seconds{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 600, 600, 600};
    QList<int> expected;
    for (const int s : seconds)
        expected.append(s * 1000);
    QCOMPARE(waits, expected);

    // A longest wait that is no doubling of the first is still never passed.
    RetrySchedule odd(300, 1000);
    // Each call moves the schedule on, and a braced list evaluates its elements from left to
    // right, so the four values appear in call order. The outer parentheses keep the macro from
    // splitting the list at its commas.
    QCOMPARE((QList<int>{odd.NextWaitMs(), odd.NextWaitMs(), odd.NextWaitMs(), odd.NextWaitMs()}),
             (QList<int>{300, 600, 1000, 1000}));
    // A first wait of 0 turns retrying off.
    QVERIFY(!RetrySchedule(0).Retries());
}

void TestVendorReplies::retryLogLine_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("line");
    const QString start = QStringLiteral("The extension data file could not be fetched from vendor.test: ");
    QTest::newRow("first") << "Connection refused" << 1000
                           << start + "Connection refused. Trying again in 1 second.";
    // The error already ends in a full stop, and the line must not gain a second one.
    QTest::newRow("seconds") << "Host not found." << 32000
                             << start + "Host not found. Trying again in 32 seconds.";
    // 128000 ms is 128 seconds, or 2 times 60 plus 8. At exactly 600 seconds, in the next row, the
    // seconds part is zero and is left out.
    QTest::newRow("minutes and seconds")
        << "Connection refused" << 128000
        << start + "Connection refused. Trying again in 2 minutes 8 seconds.";
    QTest::newRow("longest") << "Connection refused" << 600000
                             << start + "Connection refused. Trying again in 10 minutes.";
    QTest::newRow("no reason") << "" << 2000 << start + "no connection. Trying again in 2 seconds.";
    // Waits under 1000 ms are given in milliseconds, since whole seconds would read as 0.
    QTest::newRow("below a second") << "Connection refused" << 20
                                    << start + "Connection refused. Trying again in 20 ms.";
}

void TestVendorReplies::retryLogLine() {
    QFETCH(QString, error);
    QFETCH(int, waitMs);
    QTEST(DataFileDownload::RetryLogLine(QStringLiteral("vendor.test"), error, waitMs), "line");
}

QTEST_GUILESS_MAIN(TestVendorReplies)
#include "tst_vendorreplies.moc"
