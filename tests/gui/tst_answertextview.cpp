#include "main/lookup/AnswerTextView.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

// The answer box as its user meets it: finding text, wrapping long lines, and the
// text a screen reader gets through the accessible text interface.
class TestAnswerTextView : public QObject {
    Q_OBJECT
private slots:
    void findSelectsMatchesInTurn_data();
    void findSelectsMatchesInTurn();
    void findKeysAndBar();
    void accessibleTextGivesTheText();
    void wordWrapBreaksLongLines();
};

namespace {

const QString kAnswer = QStringLiteral("Domain Name: EXAMPLE.COM\n"
                                       "Registrar: Example Registrar\n"
                                       "\tName Server: ns1.example.com\n"
                                       "Name Server: NS2.EXAMPLE.COM\n");

struct Box {
    Box() {
        view.resize(400, 200);
        view.setPlainText(kAnswer);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    AnswerTextView view;
};

} // namespace

void TestAnswerTextView::findSelectsMatchesInTurn_data() {
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QStringList>("selections"); // after each Find, in turn
    // Tabs show as blanks up to the next eighth column, so "Name Server" of line 3
    // is found as shown.
    QTest::newRow("next, round the end")
        << false << QStringList{"EXAMPLE", "Example", "example", "EXAMPLE", "EXAMPLE"};
    QTest::newRow("previous, round the start")
        << true << QStringList{"EXAMPLE", "example", "Example", "EXAMPLE", "EXAMPLE"};
}

void TestAnswerTextView::findSelectsMatchesInTurn() {
    QFETCH(bool, backward);
    QFETCH(QStringList, selections);
    Box box;
    // Offsets of the four matches of "example" as the accessible text counts them.
    QList<qsizetype> offsets;
    const QString shown = box.view.TextRange(0, -1);
    for (qsizetype at = shown.indexOf("example", 0, Qt::CaseInsensitive); at >= 0;
         at = shown.indexOf("example", at + 1, Qt::CaseInsensitive))
        offsets.append(at);
    QCOMPARE(offsets.size(), 4);
    QStringList seen;
    QList<qsizetype> starts;
    for (int i = 0; i < selections.size(); ++i) {
        QVERIFY(box.view.Find("example", backward));
        seen.append(box.view.selectedText());
        starts.append(box.view.SelectionOffsets().first);
    }
    QCOMPARE(seen, selections);
    const QList<qsizetype> forward{offsets[0], offsets[1], offsets[2], offsets[3], offsets[0]};
    const QList<qsizetype> back{offsets[3], offsets[2], offsets[1], offsets[0], offsets[3]};
    QCOMPARE(starts, backward ? back : forward);
    // Absent text leaves the selection where it was.
    const auto before = box.view.SelectionOffsets();
    QVERIFY(!box.view.Find("absent.example", backward));
    QCOMPARE(box.view.SelectionOffsets(), before);
}

void TestAnswerTextView::findKeysAndBar() {
    Box box;
    box.view.setFocus();
    QTest::keyClick(&box.view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(box.view.FindBarShown());
    QVERIFY(box.view.FindBox()->hasFocus());
    QTest::keyClicks(box.view.FindBox(), "name server");
    QCOMPARE(box.view.selectedText(), "Name Server");
    const qsizetype first = box.view.SelectionOffsets().first;
    QTest::keyClick(box.view.FindBox(), Qt::Key_Return);
    QCOMPARE(box.view.selectedText(), "Name Server");
    const qsizetype second = box.view.SelectionOffsets().first;
    QVERIFY(second > first);
    QTest::keyClick(box.view.FindBox(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(box.view.SelectionOffsets().first, first);
    QTest::keyClick(box.view.FindBox(), Qt::Key_F3);
    QCOMPARE(box.view.SelectionOffsets().first, second);
    QTest::keyClick(box.view.FindBox(), Qt::Key_Escape);
    QVERIFY(!box.view.FindBarShown());
    QVERIFY(box.view.hasFocus());
    // F3 in the box goes on with the same text.
    QTest::keyClick(&box.view, Qt::Key_F3);
    QCOMPARE(box.view.SelectionOffsets().first, first);
    // The selection is copied as before.
    QTest::keyClick(&box.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(box.view.selectedText(), "Name Server");
}

void TestAnswerTextView::accessibleTextGivesTheText() {
    Box box;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&box.view);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), "Answer");
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().multiLine);
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    const QString shown = QString(kAnswer).replace('\t', QString(8, ' '));
    QCOMPARE(text->characterCount(), shown.size());
    QCOMPARE(text->text(0, text->characterCount()), shown);
    QCOMPARE(text->text(13, 24), "EXAMPLE.COM");
    QCOMPARE(text->text(19, 29), "E.COM\nRegi");
    int start = -1;
    int end = -1;
    QVERIFY(text->textAtOffset(27, QAccessible::LineBoundary, &start, &end).startsWith("Registrar: Example Registrar"));
    QCOMPARE(start, 25);
    // Selection both ways: the view's selection is what the interface reports, and a
    // screen reader's selection is the view's.
    box.view.Find("Registrar:");
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), "Registrar:");
    QCOMPARE(text->cursorPosition(), end);
    text->setSelection(0, 0, 6);
    QCOMPARE(box.view.selectedText(), "Domain");
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    // A character's place on the screen leads back to it.
    const QRect rect = text->characterRect(26);
    QVERIFY(rect.isValid());
    QCOMPARE(text->offsetAtPoint(rect.center()), 26);
    // A new answer is what the interface gives at once.
    box.view.ShowAnswer("Domain Name: OTHER.ORG\r\n");
    QCOMPARE(text->text(0, text->characterCount()), "Domain Name: OTHER.ORG\n");
}

void TestAnswerTextView::wordWrapBreaksLongLines() {
    Box box;
    QString words;
    for (int i = 0; i < 200; ++i)
        words += QStringLiteral("word%1 ").arg(i, 3, 10, QLatin1Char('0'));
    const QString unbroken(3000, QLatin1Char('x'));
    box.view.setPlainText(words + "\n" + unbroken + "\nend");
    QVERIFY(box.view.horizontalScrollBar()->maximum() > 0);
    const int rowsUnwrapped = box.view.verticalScrollBar()->maximum() + box.view.verticalScrollBar()->pageStep();

    box.view.WordWrapAction()->trigger();
    QVERIFY(box.view.WordWrap());
    QCOMPARE(box.view.horizontalScrollBar()->maximum(), 0);
    const int rowsWrapped = box.view.verticalScrollBar()->maximum() + box.view.verticalScrollBar()->pageStep();
    QVERIFY2(rowsWrapped > rowsUnwrapped + 20, qPrintable(QString::number(rowsWrapped)));
    // Rows break after a blank, never inside a word: each word is found whole on one
    // row, its first letter and its last in the same line of the screen.
    for (const QString &word : {QStringLiteral("word137"), QStringLiteral("word199")}) {
        QVERIFY(box.view.Find(word));
        const auto [from, to] = box.view.SelectionOffsets();
        QCOMPARE(box.view.CharacterRect(from).top(), box.view.CharacterRect(to - 1).top());
    }
    // Wrapping changes the rows only: the text and what is copied stay as they were.
    box.view.selectAll();
    QCOMPARE(box.view.selectedText(), words + "\n" + unbroken + "\nend");
    // The last line is brought into view by finding it.
    box.view.verticalScrollBar()->setValue(0);
    QVERIFY(box.view.Find("end"));
    QVERIFY(box.view.verticalScrollBar()->value() > 0);
    box.view.WordWrapAction()->trigger();
    QVERIFY(!box.view.WordWrap());
    QCOMPARE(box.view.verticalScrollBar()->maximum() + box.view.verticalScrollBar()->pageStep(), rowsUnwrapped);
}

QTEST_MAIN(TestAnswerTextView)
#include "tst_answertextview.moc"
