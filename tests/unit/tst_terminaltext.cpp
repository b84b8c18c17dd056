/*
 * Checks, row by row, that cli::VisibleOnTerminal replaces control characters with readable
 * escapes and leaves ordinary text, tabs and line breaks as they are.
 */
#include "cli/TerminalText.h"

#include <QTest>

// What tarnlook-cli writes to a terminal: control characters as visible escapes.
class TestTerminalText : public QObject {
    Q_OBJECT
private slots:
    void visible_data();
    void visible();
};

void TestTerminalText::visible_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain text") << "Domain Name: example.de\n"
                                << "Domain Name: example.de\n";
    QTest::newRow("TAB and LF kept") << "a\tb\nc\n"
                                     << "a\tb\nc\n";
    QTest::newRow("CR LF kept") << "a\r\nb"
                                << "a\r\nb";
    // A CR is kept only as part of a CR LF pair. Alone it would send the cursor back to the line
    // start and let later text cover earlier text.
    QTest::newRow("lone CR") << "visible\rhidden"
                             << "visible\\x0dhidden";
    QTest::newRow("CR at the end") << "a\r"
                                   << "a\\x0d";
    QTest::newRow("CSI sequence") << "\x1b[2J\x1b[31mred"
                                  << "\\x1b[2J\\x1b[31mred";
    QTest::newRow("window title (OSC ... BEL)") << "\x1b]0;owned\x07"
                                                << "\\x1b]0;owned\\x07";
    // The explicit length 3 carries the NUL into the QString; a conversion that stops at the
    // terminator would leave just "a".
    QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << "a\\x00b";
    QTest::newRow("backspace and DEL") << "ab\b\x7f"
                                       << "ab\\x08\\x7f";
    QTest::newRow("C1 CSI") << QStringLiteral("\u009B2J") << "\\u009b2J";
    QTest::newRow("letters beyond ASCII kept")
        << QStringLiteral("Bücher \u00A0 例え") << QStringLiteral("Bücher \u00A0 例え");
    // Backslashes are not doubled, so this text looks the same as an escaped ESC and the output
    // cannot be converted back unambiguously.
    QTest::newRow("backslash kept") << "C:\\x1b"
                                    << "C:\\x1b";
}

void TestTerminalText::visible() {
    QFETCH(QString, text);
    QTEST(cli::VisibleOnTerminal(text), "shown");
}

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
