#pragma once

#include <QAbstractScrollArea>
#include <QList>

class QAction;
#include <QPoint>
#include <QString>
#include <QStringList>

// The read-only result box of the lookup tabs. It keeps the text as lines and paints
// only the lines in view, and of a long line only the columns in view, so a large
// answer or one of a single long line costs the same to show and scroll as a short
// one. Text is selected with the mouse or Ctrl+A and copied with Ctrl+C or the
// context menu. The font is taken as fixed-pitch: columns are character cells.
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

    void updateScrollBars();
    Spot spotAt(const QPoint &viewportPos) const;
    int lineHeight() const;
    int columnWidth() const;
    void copy() const;

    QStringList m_lines;     // tabs expanded to the next multiple of eight columns
    QString m_text;          // as given, for toPlainText()
    QByteArray m_shownBytes; // the bytes ShowAnswer last showed
    bool m_shownCut = false;
    int m_longest = 0; // columns of the longest line
    Spot m_anchor;
    Spot m_cursor;
    bool m_selecting = false;
    QList<QAction *> m_extraActions;
};
