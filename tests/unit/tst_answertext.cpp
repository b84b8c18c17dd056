/*
 * Checks the steps that turn a whois answer's raw bytes into display text: doubling line ends,
 * reducing them to plain newlines, and decoding UTF-8 or Windows-1252. Each table function fills
 * rows that Qt Test feeds one by one to the test of the same name. The last test runs two captured
 * answers through ExpandLineFeeds and ResultBoxText together, so it also covers how the steps fit
 * each other.
 */
#include "main/lookup/AnswerText.h"
#include "tests/support/FakeWhoisServer.h"

#include <QTest>

class TestAnswerText : public QObject {
    Q_OBJECT
private slots:
    void expandLineFeeds_data();
    void expandLineFeeds();
    void expandLineFeedsIgnoresPieceBoundaries();
    void boxLineEnds_data();
    void boxLineEnds();
    void decode_data();
    void decode();
    void capturedAnswersInBothEncodingsReadTheSame();
};

void TestAnswerText::expandLineFeeds_data() {
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QByteArray>("expanded");
    QTest::newRow("LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    // Only the LF is looked at, never the byte before it, so an answer already using CR LF gains a
    // second CR. The boxLineEnds rows take that form back to one newline.
    QTest::newRow("CR LF becomes CR CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\r\nb");
    QTest::newRow("lone CR kept") << QByteArray("a\rb") << QByteArray("a\rb");
    QTest::newRow("LF LF") << QByteArray("\n\n") << QByteArray("\r\n\r\n");
    QTest::newRow("no line end") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The explicit lengths 3 and 4 are needed because QByteArray would otherwise end the literal
    // at the NUL.
    QTest::newRow("bytes above 127 and NUL kept") << QByteArray("\xe9\0\n", 3) << QByteArray("\xe9\0\r\n", 4);
}

void TestAnswerText::expandLineFeeds() {
    QFETCH(QByteArray, piece);
    QTEST(ExpandLineFeeds(piece), "expanded");
}

void TestAnswerText::expandLineFeedsIgnoresPieceBoundaries() {
    const QByteArray answer = FakeWhoisServer::ReadFixture("lookup/verisign-referral-google.com.txt");
    const QByteArray whole = ExpandLineFeeds(answer);
    // The cut runs from 0 to the full size, so an empty first or last piece is covered, as is a
    // cut between CR and LF.
    for (qsizetype cut = 0; cut <= answer.size(); ++cut)
        QCOMPARE(ExpandLineFeeds(answer.left(cut)) + ExpandLineFeeds(answer.mid(cut)), whole);
}

void TestAnswerText::boxLineEnds_data() {
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb\r\r\n") << QByteArray("a\nb\n");
    // The line ends of both forms stand side by side here; each gives one newline, so the blank
    // line between a and b survives.
    QTest::newRow("mixed") << QByteArray("a\r\r\n\r\nb") << QByteArray("a\n\nb");
    QTest::newRow("lone CR kept") << QByteArray("a\rb\r") << QByteArray("a\rb\r");
    QTest::newRow("message then answer") << QByteArray("Error searching domain.\r\n\r\nWhois\r\r\n")
                                         << QByteArray("Error searching domain.\n\nWhois\n");
}

void TestAnswerText::boxLineEnds() {
    QFETCH(QByteArray, box);
    QTEST(NewlinesFromBoxLineEnds(box), "text");
}

void TestAnswerText::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("Domain: example.de") << QStringLiteral("Domain: example.de");
    // The literal is split because "\xa9c" would be read as one longer hex escape.
    QTest::newRow("valid UTF-8") << QByteArray("Respons\xc3\xa1vel T\xc3\xa9"
                                               "cnico")
                                 << QStringLiteral("Respons\u00e1vel T\u00e9cnico");
    QTest::newRow("UTF-8 beyond Latin")
        << QByteArray("\xe5\x9f\x9f\xe5\x90\x8d") << QStringLiteral("\u57df\u540d");
    QTest::newRow("Windows-1252 letters")
        << QByteArray("Respons\xe1vel M\xfcller") << QStringLiteral("Respons\u00e1vel M\u00fcller");
    QTest::newRow("Windows-1252 0x80 to 0x9F")
        << QByteArray("\x80\x85\x8a\x93\x94\x99\x9f")
        << QStringLiteral("\u20ac\u2026\u0160\u201c\u201d\u2122\u0178");
    // These five bytes have no Windows-1252 character, so each becomes the code point of the same
    // number instead of a replacement character.
    QTest::newRow("undefined Windows-1252 bytes")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
    // One stray byte makes the whole answer 8-bit text, valid sequences included.
    QTest::newRow("mostly UTF-8 with one stray byte")
        << QByteArray("caf\xc3\xa9 \xe9") << QStringLiteral("caf\u00c3\u00a9 \u00e9");
    // A lead byte without its continuation is invalid UTF-8, so the fallback shows it as one 8-bit
    // letter.
    QTest::newRow("UTF-8 sequence cut off at the end")
        << QByteArray("caf\xc3") << QStringLiteral("caf\u00c3");
    QTest::newRow("overlong encoding is not UTF-8")
        << QByteArray("\xc0\xaf") << QStringLiteral("\u00c0\u00af");
    QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\ufeffx");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestAnswerText::decode() {
    QFETCH(QByteArray, bytes);
    QTEST(DecodeAnswerForDisplay(bytes), "text");
}

void TestAnswerText::capturedAnswersInBothEncodingsReadTheSame() {
    const QByteArray utf8 = FakeWhoisServer::ReadFixture("lookup/dnspt-registered.txt");
    const QByteArray cp1252 = FakeWhoisServer::ReadFixture("lookup/dnspt-registered-cp1252.txt");
    // If both fixtures held the same bytes, the comparison below would prove nothing.
    QVERIFY(utf8 != cp1252);
    const QString text = ResultBoxText(ExpandLineFeeds(utf8));
    QCOMPARE(ResultBoxText(ExpandLineFeeds(cp1252)), text);
    QVERIFY(text.contains(QStringLiteral("Respons\u00e1vel T\u00e9cnico / Tech Contact\n")));
    QVERIFY(!text.contains(QLatin1Char('\r')));
}

QTEST_GUILESS_MAIN(TestAnswerText)
#include "tst_answertext.moc"
