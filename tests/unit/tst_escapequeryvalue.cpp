/*
 * Checks how a text becomes a query value: outer blanks go, letters and digits of ASCII stay, and
 * other characters turn into "%" and two hex digits per byte. The bytes are those of Windows-1252
 * where that code page has the character, and those of UTF-8 where it does not. One slot goes
 * through chosen cases from a table; the other walks all 256 byte values, takes Qt's own decoder
 * as the reference and checks the reverse mapping to the byte as well.
 */
#include "main/status/EscapeQueryValue.h"

#include <QStringDecoder>
#include <QTest>

class TestEscapeQueryValue : public QObject {
    Q_OBJECT
private slots:
    void escape_data();
    void escape();
    void everyCodePageByte();
};

void TestEscapeQueryValue::escape_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("letters and digits unchanged") << "AZaz09Report2"
                                                  << "AZaz09Report2";
    QTest::newRow("procedure name") << "cmdSearch_Click()"
                                    << "cmdSearch%5FClick%28%29";
    QTest::newRow("version") << "5.0.230"
                             << "5%2E0%2E230";
    QTest::newRow("inner blank") << "a b"
                                 << "a%20b";
    QTest::newRow("outer blanks dropped") << "   spaced out  "
                                          << "spaced%20out";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blanks") << "    "
                                 << "";
    // Trimming takes blanks only: the tab in front survives as %09, while the blank at the end is
    // gone.
    QTest::newRow("tab is not trimmed") << "\tx "
                                        << "%09x";
    QTest::newRow("line break") << "a\r\nb"
                                << "a%0D%0Ab";
    // Built from a QChar because a "\0" literal would end at once and give an empty string.
    QTest::newRow("NUL") << QString(QChar(0)) << "%00";
    QTest::newRow("URL specials") << "%+&=?#/"
                                  << "%25%2B%26%3D%3F%23%2F";
    QTest::newRow("description with punctuation")
        << "Object variable or With block variable not set"
        << "Object%20variable%20or%20With%20block%20variable%20not%20set";
    QTest::newRow("extra information of an Add")
        << "Domain to add: my-shop Extension: .co.uk"
        << "Domain%20to%20add%3A%20my%2Dshop%20Extension%3A%20%2Eco%2Euk";
    QTest::newRow("DEL") << "\x7f"
                         << "%7F";
    QTest::newRow("Latin-1 letter") << "caf\u00e9"
                                    << "caf%E9";
    QTest::newRow("no-break space is not trimmed") << "\u00a0x\u00a0"
                                                   << "%A0x%A0";
    QTest::newRow("y with diaeresis") << "\u00ff"
                                      << "%FF";
    // The euro sign is the single byte 80 in Windows-1252, so "%805" reads as %80 followed by a
    // plain 5.
    QTest::newRow("euro sign") << "\u20ac5"
                               << "%805";
    QTest::newRow("capital Y with diaeresis") << "\u0178"
                                              << "%9F";
    // Windows-1252 assigns no character to the bytes 81 and 9D; the control characters with those
    // numbers stand for them.
    QTest::newRow("undefined byte kept as its control") << "\u0081\u009d"
                                                        << "%81%9D";
    // Characters the code page lacks: their UTF-8 bytes.
    QTest::newRow("Greek omega") << "\u03a9"
                                 << "%CE%A9";
    // Byte 80 belongs to the euro sign, so the control character U+0080 has no byte of its own and
    // takes the UTF-8 route.
    QTest::newRow("C1 control without a byte") << "\u0080"
                                               << "%C2%80";
    // The two surrogates of the string count as one character and give its four UTF-8 bytes;
    // encoded one by one they would not.
    QTest::newRow("outside the basic plane") << QString::fromUtf8("\xf0\x9f\x98\x80") << "%F0%9F%98%80";
    // Half a surrogate pair has no UTF-8 form, so the replacement character U+FFFD is sent in its
    // place, as EF BF BD.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x"
                                    << "%EF%BF%BDx";
}

void TestEscapeQueryValue::escape() {
    QFETCH(QString, text);
    QTEST(EscapeQueryValue(text), "escaped");
}

// Every byte of Windows-1252 comes back as itself: letters and digits as they are,
// everything else as "%" and the byte in two upper-case hex digits.
void TestEscapeQueryValue::everyCodePageByte() {
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        QSKIP("this Qt has no Windows-1252 decoder to compare with");
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        const char raw = char(byte);
        QString character = decoder.decode(QByteArrayView(&raw, 1));
        QCOMPARE(character.size(), 1);
        if (byte == ' ')
            character = QStringLiteral("x x"); // a lone blank would be trimmed away
        // QChar also counts letters such as the one at E9 as letters, so the limit of 128 is
        // needed to have them escaped.
        const bool plain = QChar::isLetterOrNumber(char32_t(byte)) && byte < 128;
        // The width of 2 with a zero as fill turns 9 into %09, and toUpper turns %5f into %5F.
        const QString expected = byte == ' ' ? QStringLiteral("x%20x")
                                 : plain     ? character
                                         : QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        QCOMPARE(EscapeQueryValue(character), expected);
        // For the blank the text is "x x", three characters long, so the one under test sits at
        // index 1 instead of 0.
        QCOMPARE(Windows1252Code(character.at(character.size() == 3 ? 1 : 0).unicode()), byte);
    }
}

QTEST_GUILESS_MAIN(TestEscapeQueryValue)
#include "tst_escapequeryvalue.moc"
