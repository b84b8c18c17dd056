#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QWidget;

// The read-only result box of the lookup tabs. It keeps the text as lines and paints
// only the lines in view, and of a long line only the columns in view, so a large
// answer or one of a single long line costs the same to show and scroll as a short
// one. Text is selected with the mouse or Ctrl+A and copied with Ctrl+C or the
// context menu. The font is taken as fixed-pitch: columns are character cells.
//
// Ctrl+F opens a find bar at the top of the box; F3 and Shift+F3 (or Enter and
// Shift+Enter in the bar) select the next and the previous match, going round at the
// ends. Word Wrap in the context menu breaks long lines at the box's width, after a
// blank where a row has one. Screen readers read the text through the accessible
// text interface the box gives (AnswerTextAccessible in the source file).
class AnswerTextView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit AnswerTextView(QWidget *parent = nullptr);

    void setPlainText(const QString &text);
    // Shows the bytes a lookup's result box holds, cut to its first 1 MiB with a
    // note (see ResultBoxShownText). A growing answer whose shown part is already
    // on screen costs nothing more.
    void ShowAnswer(const QByteArray &box);
    QString toPlainText() const;
    bool isReadOnly() const { return true; }

    int lineCount() const { return int(m_lines.size()); }
    QString selectedText() const;
    void selectAll();
    // An action the context menu offers after Copy and Select All.
    void AddContextAction(QAction *action) { m_extraActions.append(action); }

    // Selects the next match of text (letter case ignored) after the selection, or the
    // one before it, going round at the end; false when the text holds none.
    bool Find(const QString &text, bool backward = false);
    void OpenFindBar();
    bool FindBarShown() const;
    QLineEdit *FindBox() const { return m_findText; }

    void SetWordWrap(bool wrap);
    bool WordWrap() const { return m_wrap; }
    QAction *WordWrapAction() const { return m_wrapAction; }

    // The shown text as the accessible text interface gives it (tabs as blanks, lines
    // joined by LF), and offsets into it.
    qsizetype CharacterCount() const;
    QString TextRange(qsizetype from, qsizetype to) const;
    qsizetype CursorOffset() const { return offsetOf(m_cursor); }
    void SelectOffsets(qsizetype from, qsizetype to);
    // The selection as offsets, from <= to; equal when nothing is selected.
    std::pair<qsizetype, qsizetype> SelectionOffsets() const;
    QRect CharacterRect(qsizetype offset) const; // on the screen
    qsizetype OffsetAt(const QPoint &globalPos) const;
    void ScrollToOffset(qsizetype offset);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Spot {
        int line = 0;
        int column = 0;
        bool operator<(const Spot &o) const { return line < o.line || (line == o.line && column < o.column); }
        bool operator==(const Spot &o) const = default;
    };
    // One row on the screen: the columns [start, end) of a line.
    struct Row {
        int line = 0;
        int start = 0;
        int end = 0;
    };

    void buildFindBar();
    void closeFindBar();
    void placeFindBar();
    void findFromBar(bool backward);
    void layoutRows();
    int rowCount() const;
    Row rowAt(int index) const;
    int rowOf(const Spot &spot) const;
    int visibleRows() const;
    void ensureVisible(const Spot &spot);
    void selectionChanged();
    void updateScrollBars();
    // The gap between two characters nearest to a point (where a click puts the
    // caret), or the character the point lies on.
    enum class Pick { NearestGap, Character };
    Spot spotAt(const QPoint &viewportPos, Pick pick = Pick::NearestGap) const;
    qsizetype offsetOf(const Spot &spot) const;
    Spot spotOf(qsizetype offset) const;
    int lineHeight() const;
    int columnWidth() const;
    void copy() const;

    QStringList m_lines;                // tabs expanded to the next multiple of eight columns
    std::vector<qsizetype> m_lineStart; // offset of each line in the lines joined by LF
    QString m_text;                     // as given, for toPlainText()
    QByteArray m_shownBytes;            // the bytes ShowAnswer last showed
    bool m_shownCut = false;
    int m_longest = 0; // columns of the longest line
    Spot m_anchor;
    Spot m_cursor;
    bool m_selecting = false;
    QList<QAction *> m_extraActions;

    bool m_wrap = false;
    int m_wrapColumns = 0;
    std::vector<Row> m_rows; // while wrapping
    QAction *m_wrapAction = nullptr;
    QAction *m_findAction = nullptr;

    QWidget *m_findBar = nullptr;
    QLineEdit *m_findText = nullptr;
    QLabel *m_findStatus = nullptr;
};
