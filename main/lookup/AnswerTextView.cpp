/*
 * Draws a read-only text in a grid of equal character cells, with selection, search, optional word
 * wrap and an accessibility interface. setPlainText splits the text into lines with their tabs
 * expanded and notes the offset where each begins; while wrapping is on, layoutRows cuts those
 * lines into the rows that painting, scrolling and hit testing work with. Positions are held as a
 * line and a column (Spot), and spotOf and offsetOf convert them to and from the character offsets
 * of the accessibility side. The selection lies between m_anchor and m_cursor in either order.
 * When lines, wrap mode, font or width change, the rows must be laid out before updateScrollBars
 * reads their count.
 */
#include "main/lookup/AnswerTextView.h"

#include "main/lookup/AnswerText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace {

constexpr int kTabStop = 8;
constexpr int kMarginPx = 2;

// Painting and hit testing give each character one cell, so a tab has to become real blanks before
// a line is stored.
QString expandTabs(const QString &line) {
    if (!line.contains(QLatin1Char('\t')))
        return line;
    QString out;
    out.reserve(line.size() + kTabStop);
    for (const QChar c : line) {
        // Fills up to the next multiple of kTabStop. In "ab\tc" the tab comes at size 2 and adds 8
        // - 2 % 8 = 6 blanks, so the "c" lands in column 8. A tab already on a stop adds a full 8,
        // so it does not vanish.
        if (c == QLatin1Char('\t'))
            out.append(QString(kTabStop - out.size() % kTabStop, QLatin1Char(' ')));
        else
            out.append(c);
    }
    return out;
}

// Qt's accessibility calls and the columns of a Spot are int; a larger size is held at INT_MAX
// instead of wrapping to a negative number.
int clampToInt(qsizetype value) {
    return int(std::clamp<qsizetype>(value, 0, INT_MAX));
}

} // namespace

// What assistive technology (the AT-SPI bridge on Linux) reads of the box: a
// read-only, multi-line text with its caret and selection. Offsets count characters
// of the text as shown.
class AnswerTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AnswerTextAccessible(AnswerTextView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    // Qt offers its factories the class names of an object, and nullptr leaves the object to
    // another factory or a base class. The name compared here must stay the one in the view's
    // meta-object, so renaming the class means changing this string too.
    static QAccessibleInterface *Factory(const QString &className, QObject *object) {
        if (className == QLatin1String("AnswerTextView") && object && object->isWidgetType())
            return new AnswerTextAccessible(static_cast<AnswerTextView *>(object));
        return nullptr;
    }

    // The result travels as void *, so the cast to the text interface has to happen here: that
    // base lies at another address in the object than QAccessibleInterface does.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return view()->TextRange(0, view()->CharacterCount());
        return QAccessibleWidget::text(t);
    }

    // The view has one selection at most, index 0. For another index, or when nothing is selected,
    // both offsets stay 0.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
        const auto [from, to] = view()->SelectionOffsets();
        if (selectionIndex == 0 && from < to) {
            *startOffset = clampToInt(from);
            *endOffset = clampToInt(to);
        }
    }
    int selectionCount() const override {
        const auto [from, to] = view()->SelectionOffsets();
        return from < to ? 1 : 0;
    }
    // There is no second selection to add, so this replaces the present one.
    void addSelection(int startOffset, int endOffset) override { view()->SelectOffsets(startOffset, endOffset); }
    // Collapses the selection onto the cursor; the caret stays where it was.
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            view()->SelectOffsets(view()->CursorOffset(), view()->CursorOffset());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            view()->SelectOffsets(startOffset, endOffset);
    }
    int cursorPosition() const override { return clampToInt(view()->CursorOffset()); }
    void setCursorPosition(int position) override { view()->SelectOffsets(position, position); }
    QString text(int startOffset, int endOffset) const override { return view()->TextRange(startOffset, endOffset); }
    int characterCount() const override { return clampToInt(view()->CharacterCount()); }
    QRect characterRect(int offset) const override { return view()->CharacterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override { return clampToInt(view()->OffsetAt(point)); }
    void scrollToSubstring(int startIndex, int) override { view()->ScrollToOffset(startIndex); }
    // The text has a single format, so one run without attributes covers it from the first
    // character to the last.
    QString attributes(int, int *startOffset, int *endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    AnswerTextView *view() const { return static_cast<AnswerTextView *>(widget()); }
};

AnswerTextView::AnswerTextView(QWidget *parent) : QAbstractScrollArea(parent) {
    // The static's initializer runs once, when the first view is constructed, so further views do
    // not install the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&AnswerTextAccessible::Factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAccessibleName(tr("Answer"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // With the vertical bar kept in place, the width that rows are wrapped to does not depend on
    // how many rows there are. A bar that came and went could change the very wrapping that called
    // for it. SetWordWrap hides the horizontal bar while wrapping is on.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_wrapAction = new QAction(tr("&Word Wrap"), this);
    m_wrapAction->setCheckable(true);
    connect(m_wrapAction, &QAction::toggled, this, &AnswerTextView::SetWordWrap);

    m_findAction = new QAction(tr("&Find..."), this);
    m_findAction->setShortcut(QKeySequence::Find);
    // The shortcut works while the focus is in the view or in a child such as the find bar's text
    // field, and not elsewhere in the window. It takes effect through addAction below, which
    // attaches the action to the view.
    m_findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_findAction, &QAction::triggered, this, &AnswerTextView::OpenFindBar);
    addAction(m_findAction);
    const auto findKey = [this](const QKeySequence &key, bool backward) {
        auto *action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, backward] { findFromBar(backward); });
        addAction(action);
    };
    findKey(QKeySequence(Qt::Key_F3), false);
    findKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), true);
    buildFindBar();
}

void AnswerTextView::buildFindBar() {
    m_findBar = new QWidget(this);
    m_findBar->setFont(QApplication::font());
    m_findBar->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(m_findBar);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(tr("Fi&nd:"), m_findBar);
    m_findText = new QLineEdit(m_findBar);
    m_findText->setAccessibleName(tr("Find in the answer"));
    label->setBuddy(m_findText);
    auto *next = new QToolButton(m_findBar);
    next->setText(tr("Next"));
    next->setToolTip(tr("Find the next match (F3)"));
    auto *previous = new QToolButton(m_findBar);
    previous->setText(tr("Previous"));
    previous->setToolTip(tr("Find the previous match (Shift+F3)"));
    auto *close = new QToolButton(m_findBar);
    close->setText(tr("Close"));
    close->setToolTip(tr("Close the find bar (Esc)"));
    m_findStatus = new QLabel(m_findBar);
    layout->addWidget(label);
    layout->addWidget(m_findText, 1);
    layout->addWidget(next);
    layout->addWidget(previous);
    layout->addWidget(m_findStatus);
    layout->addWidget(close);
    connect(next, &QToolButton::clicked, this, [this] { findFromBar(false); });
    connect(previous, &QToolButton::clicked, this, [this] { findFromBar(true); });
    connect(close, &QToolButton::clicked, this, &AnswerTextView::closeFindBar);
    // returnPressed carries no modifiers, so the Shift state is read from the application: Enter
    // finds forward, Shift+Enter backward.
    connect(m_findText, &QLineEdit::returnPressed, this,
            [this] { findFromBar(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    // Typing looks again from where the last match began, so the match grows with
    // the text.
    connect(m_findText, &QLineEdit::textEdited, this, [this] {
        // A forward search starts at the end of the selection, so the selection is first collapsed
        // to its start. With "re" matched in columns 4 to 6, typing "g" searches from 4 and can
        // find "reg" there; from 6 it would miss it.
        m_cursor = std::min(m_anchor, m_cursor);
        m_anchor = m_cursor;
        findFromBar(false);
    });
    auto *escape = new QAction(m_findBar);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    // Esc closes the bar while the focus is inside it. With the focus on the text, keyPressEvent
    // lets Esc pass on to the window.
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, &AnswerTextView::closeFindBar);
    m_findBar->addAction(escape);
    m_findBar->hide();
}

bool AnswerTextView::FindBarShown() const {
    return m_findBar->isVisible();
}

void AnswerTextView::OpenFindBar() {
    // isHidden() asks about the bar's own state, whereas isVisible() is also false when a parent
    // is hidden. If the bar is already open, its text is kept and just gets the focus again.
    if (m_findBar->isHidden()) {
        const QString selected = selectedText();
        // Find compares within single lines, so a selection that spans a line break could not
        // match and is not taken over.
        if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
            m_findText->setText(selected);
        m_findBar->show();
        // The margin moves the viewport down and leaves a strip for the bar, which would otherwise
        // cover the first rows. closeFindBar has to undo it.
        setViewportMargins(0, m_findBar->sizeHint().height(), 0, 0);
        placeFindBar();
    }
    m_findText->setFocus(Qt::ShortcutFocusReason);
    m_findText->selectAll();
}

// Above the text, beside the vertical scroll bar.
void AnswerTextView::placeFindBar() {
    if (!m_findBar || m_findBar->isHidden())
        return;
    const QRect area = contentsRect();
    m_findBar->setGeometry(area.left(), area.top(), area.width() - verticalScrollBar()->sizeHint().width(),
                           m_findBar->sizeHint().height());
}

// The search text survives closing, so F3 goes on with it while the bar is hidden. Handing the
// focus back keeps the scroll and copy keys working.
void AnswerTextView::closeFindBar() {
    m_findBar->hide();
    setViewportMargins(0, 0, 0, 0);
    setFocus(Qt::OtherFocusReason);
}

// Serves the bar's buttons, Enter, typing and F3. With no text to look for it opens the bar, or
// focuses it, instead of reporting a miss.
void AnswerTextView::findFromBar(bool backward) {
    if (m_findText->text().isEmpty()) {
        OpenFindBar();
        return;
    }
    const bool found = Find(m_findText->text(), backward);
    m_findStatus->setText(found ? QString() : tr("Not found"));
}

bool AnswerTextView::Find(const QString &text, bool backward) {
    if (text.isEmpty() || lineCount() == 0)
        return false;
    const Spot from = std::min(m_anchor, m_cursor);
    const Spot to = std::max(m_anchor, m_cursor);
    const int lines = lineCount();
    // Line by line from the selection, round the end and back to where it began.
    for (int step = 0; step <= lines; ++step) {
        int line;
        qsizetype at;
        if (!backward) {
            line = (to.line + step) % lines;
            const qsizetype start = step == 0 ? to.column : 0;
            at = m_lines.at(line).indexOf(text, start, Qt::CaseInsensitive);
            // The current match starts before to.column, so a text that occurs once is found again
            // instead of being reported missing.
            if (step == lines && at >= 0 && at >= to.column)
                at = -1; // back on the first line: only what lies before the selection
        } else {
            line = ((from.line - step) % lines + lines) % lines;
            const QString &whole = m_lines.at(line);
            if (step == 0) {
                // The match has to end at or before the start of the selection. For a text of 3
                // characters and a selection starting in column 10, the latest start is 7. When
                // there is less room than the text needs, the difference would be negative, which
                // lastIndexOf counts from the end of the line, so that case is a miss.
                at = from.column >= text.size() ? whole.lastIndexOf(text, from.column - text.size(), Qt::CaseInsensitive)
                                                : -1;
            } else {
                at = whole.lastIndexOf(text, -1, Qt::CaseInsensitive);
                if (step == lines && at >= 0 && at < from.column)
                    at = -1;
            }
        }
        if (at >= 0) {
            m_anchor = {line, int(at)};
            m_cursor = {line, int(at + text.size())};
            // The start of the match is brought into view second, so it wins when the match is
            // wider than the box.
            ensureVisible(m_cursor);
            ensureVisible(m_anchor);
            selectionChanged();
            return true;
        }
    }
    return false;
}

void AnswerTextView::ShowAnswer(const QByteArray &box) {
    const QByteArray shown = ResultBoxShownBytes(box);
    const bool cut = shown.size() != box.size();
    // An unchanged answer is left alone, which keeps the reader's selection and scroll position.
    // The cut flag is compared as well: a cut answer and a complete one can show the same bytes,
    // but just the cut one carries the note.
    if (cut == m_shownCut && shown == m_shownBytes)
        return;
    setPlainText(ResultBoxShownText(box));
    // Stored after setPlainText, which clears both fields; stored before it, they would be lost
    // and the next identical answer would reset the view.
    m_shownBytes = shown;
    m_shownCut = cut;
}

void AnswerTextView::setPlainText(const QString &text) {
    // Assistive technology is told what went and what came; without one listening
    // nothing is copied for it.
    const bool accessible = QAccessible::isActive();
    const QString before = accessible ? TextRange(0, CharacterCount()) : QString();
    m_shownBytes.clear();
    m_shownCut = false;
    // m_text keeps its tabs for toPlainText(), while m_lines gets them expanded. Selected, copied
    // and accessible text comes from m_lines and so has blanks in their place.
    m_text = text;
    // Splitting an empty text still gives one empty line, so lineCount() is 0 just until the first
    // text is set.
    m_lines = text.split(QLatin1Char('\n'));
    m_longest = 0;
    m_lineStart.clear();
    m_lineStart.reserve(m_lines.size());
    // Offsets count the expanded lines plus one character for each line break. "ab\ncde" has line
    // starts 0 and 3 and 6 characters in all.
    qsizetype offset = 0;
    for (QString &line : m_lines) {
        line = expandTabs(line);
        m_longest = std::max(m_longest, clampToInt(line.size()));
        m_lineStart.push_back(offset);
        offset += line.size() + 1;
    }
    m_anchor = m_cursor = Spot{};
    // Makes layoutRows work again. At an unchanged width it would otherwise return early and leave
    // rows that point into the old lines.
    m_wrapColumns = 0;
    layoutRows();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    if (accessible) {
        QAccessibleTextUpdateEvent update(this, 0, before, TextRange(0, CharacterCount()));
        QAccessible::updateAccessibility(&update);
    }
}

QString AnswerTextView::toPlainText() const {
    return m_text;
}

int AnswerTextView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

// One width serves for each character, so the selection and the mouse match the drawn text only in
// a fixed-pitch font. The minimum of 1 protects the divisions by this value.
int AnswerTextView::columnWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

// Counts whole rows: a height of 100 with rows of 14 gives (100 - 4) / 14 = 6. It is at least 1,
// so paging still moves in a very low box.
int AnswerTextView::visibleRows() const {
    return std::max(1, (viewport()->height() - 2 * kMarginPx) / lineHeight());
}

void AnswerTextView::SetWordWrap(bool wrap) {
    if (wrap == m_wrap)
        return;
    const int top = verticalScrollBar()->value();
    // Row numbers mean something else after the switch, so the top of the view is remembered as a
    // Spot. It has to be read before m_wrap changes, because rowAt and rowCount depend on it.
    const Spot topSpot = rowCount() ? Spot{rowAt(top).line, rowAt(top).start} : Spot{};
    // Set before setChecked, which may emit toggled and call this method again; the test at the
    // top then ends that second call.
    m_wrap = wrap;
    m_wrapAction->setChecked(wrap);
    m_wrapColumns = 0;
    // Comes before updateScrollBars because the viewport gains or loses the bar's height, and
    // visibleRows() counts with it.
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    layoutRows();
    updateScrollBars();
    verticalScrollBar()->setValue(rowOf(topSpot));
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

// Breaks each line into rows of the box's width in columns, after the last blank
// that fits, else at the width. Costs one pass over the text; done only when the
// width in columns changes.
void AnswerTextView::layoutRows() {
    if (!m_wrap) {
        // Without wrapping, rowAt derives each row from its line, so no row list is kept.
        m_rows.clear();
        m_rows.shrink_to_fit();
        return;
    }
    const int columns = std::max(1, (viewport()->width() - 2 * kMarginPx) / columnWidth());
    if (columns == m_wrapColumns && !m_rows.empty())
        return;
    m_wrapColumns = columns;
    m_rows.clear();
    for (int i = 0; i < lineCount(); ++i) {
        const QString &line = m_lines.at(i);
        const int length = clampToInt(line.size());
        int start = 0;
        while (length - start > columns) {
            // Only this row's columns are looked at: a line without blanks costs one
            // pass, not one pass per row.
            const qsizetype blank = QStringView(line).mid(start, columns).lastIndexOf(QLatin1Char(' '));
            // The row ends after the blank, so the rows of a line join without a gap. With 10
            // columns, "name server one" has its last fitting blank at 4: the first row is 0 to 5
            // and the other 10 characters fill the second. A blank in the row's first column does
            // not count, and the row is cut at the width. Either way end exceeds start, so the
            // loop moves on.
            const int end = blank > 0 ? start + int(blank) + 1 : start + columns;
            m_rows.push_back({i, start, end});
            start = end;
        }
        // The remainder of the line, or an empty row for an empty line, so each line owns at least
        // one row.
        m_rows.push_back({i, start, length});
    }
}

int AnswerTextView::rowCount() const {
    return m_wrap ? int(m_rows.size()) : lineCount();
}

// The index must be below rowCount(). A row's start and end are columns of its whole line, end
// excluded.
AnswerTextView::Row AnswerTextView::rowAt(int index) const {
    if (m_wrap)
        return m_rows.at(std::size_t(index));
    return {index, 0, clampToInt(m_lines.at(index).size())};
}

int AnswerTextView::rowOf(const Spot &spot) const {
    if (!m_wrap)
        return spot.line;
    // The last row that starts at or before the spot.
    const auto after = std::upper_bound(m_rows.begin(), m_rows.end(), spot, [](const Spot &s, const Row &row) {
        return s < Spot{row.line, row.start};
    });
    // A spot on a wrap boundary belongs to the row that begins there: with rows starting at 0 and
    // 5, column 4 is in the first and column 5 in the second. The lower limit covers an empty row
    // list.
    return std::max(0, int(after - m_rows.begin()) - 1);
}

void AnswerTextView::updateScrollBars() {
    const int visibleLines = visibleRows();
    verticalScrollBar()->setRange(0, std::max(0, rowCount() - visibleLines));
    verticalScrollBar()->setPageStep(visibleLines);
    verticalScrollBar()->setSingleStep(1);
    // Computed in 64 bits, as a very long line times the cell width can exceed an int. The cap at
    // half of INT_MAX leaves room for sums such as the bar's value plus the viewport width.
    const qint64 width = m_wrap ? 0 : qint64(m_longest) * columnWidth() + 2 * kMarginPx;
    const int visibleWidth = viewport()->width();
    horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(width - visibleWidth, 0, INT_MAX / 2)));
    horizontalScrollBar()->setPageStep(visibleWidth);
    horizontalScrollBar()->setSingleStep(columnWidth() * 4);
}

void AnswerTextView::ensureVisible(const Spot &spot) {
    QScrollBar *v = verticalScrollBar();
    const int row = rowOf(spot);
    // Scrolls just when the row is out of view, and then puts it mid-height: with 20 visible rows,
    // row 50 makes row 40 the top one. setValue holds the result within the bar's range.
    if (row < v->value() || row >= v->value() + visibleRows())
        v->setValue(row - visibleRows() / 2);
    if (m_wrap)
        return;
    QScrollBar *h = horizontalScrollBar();
    const int x = kMarginPx + spot.column * columnWidth();
    if (x < h->value() || x + columnWidth() > h->value() + viewport()->width())
        h->setValue(x - viewport()->width() / 3);
}

void AnswerTextView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    placeFindBar();
    if (m_wrap) {
        const int top = verticalScrollBar()->value();
        // A new width renumbers the rows, so the text at the top is remembered by its spot and
        // scrolled back to.
        const Spot topSpot = rowCount() ? Spot{rowAt(top).line, rowAt(top).start} : Spot{};
        layoutRows();
        updateScrollBars();
        verticalScrollBar()->setValue(rowOf(topSpot));
        return;
    }
    updateScrollBars();
}

void AnswerTextView::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The cell size follows the font, and with it the columns per row and the rows per page.
        m_wrapColumns = 0;
        layoutRows();
        updateScrollBars();
    }
}

void AnswerTextView::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    painter.setFont(font());
    const int height = lineHeight();
    const int cell = columnWidth();
    const int ascent = fontMetrics().ascent();
    const int first = verticalScrollBar()->value();
    // The division drops a partly visible row at the bottom; the extra rows cover it.
    const int visible = viewport()->height() / height + 2;
    const int xOffset = m_wrap ? 0 : horizontalScrollBar()->value();
    // Just the columns in view are drawn, so a huge line costs no more than a short one. With
    // xOffset 25 and cells of 8, the first column is (25 - 2) / 8 = 2, drawn at 2 + 16 - 25 = -7,
    // partly left of the edge.
    const int firstColumn = std::max(0, (xOffset - kMarginPx) / cell);
    const int columns = viewport()->width() / cell + 2;
    const Spot from = std::min(m_anchor, m_cursor);
    const Spot to = std::max(m_anchor, m_cursor);
    const QPalette &pal = palette();

    for (int i = 0; i < visible && first + i < rowCount(); ++i) {
        const Row row = rowAt(first + i);
        const QString &line = m_lines.at(row.line);
        const bool lastOfLine = row.end >= line.size();
        const int y = kMarginPx + i * height;
        const int shownFrom = row.start + firstColumn; // the first column in view
        const int shownTo = std::min(row.end, shownFrom + columns);
        // The selected columns of this row, as cells; the line end is one more cell.
        if (from < to && row.line >= from.line && row.line <= to.line) {
            const int selStart = row.line == from.line ? from.column : 0;
            // A selection that runs on to the next line includes this line's break, shown as one
            // cell after the text. On a line of 4 characters selected from column 1, the cells run
            // from 1 to 5. Rows that end at a wrap get no such cell, as there is no break.
            const int selEnd = row.line == to.line ? to.column : int(line.size()) + 1;
            const int a = std::max({selStart, shownFrom, row.start});
            const int b = std::min({selEnd, shownFrom + columns, lastOfLine ? row.end + 1 : row.end});
            if (b > a)
                painter.fillRect(kMarginPx + (a - row.start) * cell - xOffset, y, (b - a) * cell, height,
                                 pal.brush(QPalette::Highlight));
        }
        // Tested after the highlight is painted, so a selected empty line still shows its line-end
        // cell.
        if (shownFrom >= shownTo)
            continue;
        painter.setPen(pal.color(QPalette::Text));
        // drawText takes the baseline, hence the ascent added to the row's top.
        painter.drawText(kMarginPx + firstColumn * cell - xOffset, y + ascent, line.mid(shownFrom, shownTo - shownFrom));
    }
}

AnswerTextView::Spot AnswerTextView::spotAt(const QPoint &pos, Pick pick) const {
    if (rowCount() == 0)
        return {};
    // A point above the viewport gives the first visible row, and one below the text gives the
    // last row.
    const int index = std::clamp(verticalScrollBar()->value() + std::max(0, pos.y() - kMarginPx) / lineHeight(), 0,
                                 rowCount() - 1);
    const Row row = rowAt(index);
    const int x = pos.x() - kMarginPx + (m_wrap ? 0 : horizontalScrollBar()->value());
    // A caret goes to the nearer edge of a character, while Pick::Character wants the cell under
    // the point. With cells of 8 and x = 13, the first gives (13 + 4) / 8 = 2 and the second 13 /
    // 8 = 1.
    const int rounding = pick == Pick::NearestGap ? columnWidth() / 2 : 0;
    const int column = (std::max(0, x) + rounding) / columnWidth();
    return {row.line, std::min(row.start + column, row.end)};
}

qsizetype AnswerTextView::CharacterCount() const {
    if (m_lineStart.empty())
        return 0;
    return m_lineStart.back() + m_lines.last().size();
}

// The spot's line must exist in the present text. This holds for the selection because
// setPlainText resets both of its ends.
qsizetype AnswerTextView::offsetOf(const Spot &spot) const {
    if (m_lineStart.empty())
        return 0;
    return m_lineStart.at(std::size_t(spot.line)) + spot.column;
}

AnswerTextView::Spot AnswerTextView::spotOf(qsizetype offset) const {
    if (m_lineStart.empty())
        return {};
    offset = std::clamp<qsizetype>(offset, 0, CharacterCount());
    const auto after = std::upper_bound(m_lineStart.begin(), m_lineStart.end(), offset);
    const int line = std::max(0, int(after - m_lineStart.begin()) - 1);
    return {line, clampToInt(std::min(offset - m_lineStart.at(std::size_t(line)), m_lines.at(line).size()))};
}

QString AnswerTextView::TextRange(qsizetype from, qsizetype to) const {
    const qsizetype count = CharacterCount();
    from = std::clamp<qsizetype>(from, 0, count);
    // A negative end means the end of the text, and an end before the start gives an empty result.
    to = to < 0 ? count : std::clamp<qsizetype>(to, from, count);
    if (from >= to)
        return {};
    QString out;
    out.reserve(to - from);
    const Spot start = spotOf(from);
    // Collects the covered part of each line, with a break wherever the range runs past the line's
    // end. From 1 to 4 in "ab\ncde" this gives "b", the break and "c", three characters as asked.
    for (int line = start.line; line < lineCount() && m_lineStart.at(std::size_t(line)) < to; ++line) {
        const qsizetype lineFrom = line == start.line ? start.column : 0;
        const qsizetype lineTo = std::min(m_lines.at(line).size(), to - m_lineStart.at(std::size_t(line)));
        out.append(QStringView(m_lines.at(line)).mid(lineFrom, lineTo - lineFrom));
        if (m_lineStart.at(std::size_t(line)) + m_lines.at(line).size() < to)
            out.append(QLatin1Char('\n'));
    }
    return out;
}

// The caret goes to the second offset, which may be the smaller one; equal offsets just place the
// caret. Values outside the text are clamped by spotOf.
void AnswerTextView::SelectOffsets(qsizetype from, qsizetype to) {
    m_anchor = spotOf(from);
    m_cursor = spotOf(to);
    ensureVisible(m_cursor);
    selectionChanged();
}

std::pair<qsizetype, qsizetype> AnswerTextView::SelectionOffsets() const {
    const qsizetype a = offsetOf(m_anchor);
    const qsizetype c = offsetOf(m_cursor);
    return {std::min(a, c), std::max(a, c)};
}

QRect AnswerTextView::CharacterRect(qsizetype offset) const {
    const Spot spot = spotOf(offset);
    // Counted from the first visible row, so the rectangle of a character scrolled out of view
    // lies outside the viewport.
    const int row = rowOf(spot) - verticalScrollBar()->value();
    const int x = kMarginPx + (spot.column - rowAt(rowOf(spot)).start) * columnWidth() -
                  (m_wrap ? 0 : horizontalScrollBar()->value());
    const QRect local(x, kMarginPx + row * lineHeight(), columnWidth(), lineHeight());
    return QRect(viewport()->mapToGlobal(local.topLeft()), local.size());
}

qsizetype AnswerTextView::OffsetAt(const QPoint &globalPos) const {
    return offsetOf(spotAt(viewport()->mapFromGlobal(globalPos), Pick::Character));
}

void AnswerTextView::ScrollToOffset(qsizetype offset) {
    ensureVisible(spotOf(offset));
}

// Repaints the selection and tells assistive technology where caret and selection are.
void AnswerTextView::selectionChanged() {
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    const auto [from, to] = SelectionOffsets();
    QAccessibleTextSelectionEvent selection(this, clampToInt(from), clampToInt(to));
    // The two offsets are in ascending order, so the caret is passed separately to tell which end
    // it is at.
    selection.setCursorPosition(clampToInt(CursorOffset()));
    QAccessible::updateAccessibility(&selection);
}

QString AnswerTextView::selectedText() const {
    const Spot from = std::min(m_anchor, m_cursor);
    const Spot to = std::max(m_anchor, m_cursor);
    if (!(from < to) || lineCount() == 0)
        return {};
    if (from.line == to.line)
        return m_lines.at(from.line).mid(from.column, to.column - from.column);
    // Joins the tail of the first line, the whole lines between and the head of the last. Wrapped
    // rows play no part, so a wrap adds no break to copied text. A selection ending in column 0
    // gives a trailing line break.
    QStringList parts;
    parts.append(m_lines.at(from.line).mid(from.column));
    for (int i = from.line + 1; i < to.line; ++i)
        parts.append(m_lines.at(i));
    parts.append(m_lines.at(to.line).left(to.column));
    return parts.join(QLatin1Char('\n'));
}

void AnswerTextView::selectAll() {
    m_anchor = Spot{};
    m_cursor = lineCount() ? Spot{lineCount() - 1, int(m_lines.last().size())} : Spot{};
    selectionChanged();
}

// With nothing selected, the clipboard keeps its contents.
void AnswerTextView::copy() const {
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void AnswerTextView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_cursor = spotAt(event->position().toPoint());
    // With Shift held the anchor stays, so the click extends the selection.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_cursor;
    m_selecting = true;
    selectionChanged();
}

void AnswerTextView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    // Dragging past an edge scrolls that way.
    if (pos.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (pos.x() < 0)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.x() > viewport()->width())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Looked up after the scrolling, because spotAt reads the scroll bars; the selection so
    // reaches the row or column just uncovered.
    m_cursor = spotAt(pos);
    viewport()->update();
}

void AnswerTextView::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double click selects the word under the pointer.
    const Spot at = spotAt(event->position().toPoint());
    if (lineCount() == 0)
        return;
    const QString &line = m_lines.at(at.line);
    // A word is a run of characters without white space, so punctuation belongs to it. Column 3 of
    // "nserver: x" selects columns 0 to 8, colon included.
    auto isWord = [&](int i) { return i >= 0 && i < line.size() && !line.at(i).isSpace(); };
    int start = at.column;
    int end = at.column;
    while (isWord(start - 1))
        --start;
    while (isWord(end))
        ++end;
    m_anchor = {at.line, start};
    m_cursor = {at.line, end};
    // Ends the drag begun by the first press; otherwise a slight move with the button still down
    // would replace the word selection.
    m_selecting = false;
    selectionChanged();
}

// The arrow and page keys scroll the view and leave caret and selection alone. Find and F3 are
// shortcuts of their own actions and are not handled here.
void AnswerTextView::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Copy))
        return copy();
    if (event->matches(QKeySequence::SelectAll))
        return selectAll();
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        return v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    case Qt::Key_Down:
        return v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    case Qt::Key_PageUp:
        return v->triggerAction(QAbstractSlider::SliderPageStepSub);
    case Qt::Key_PageDown:
        return v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    case Qt::Key_Left:
        return h->triggerAction(QAbstractSlider::SliderSingleStepSub);
    case Qt::Key_Right:
        return h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Home returns to the left edge, and with Ctrl to the first row as well. End with Ctrl goes to
    // the last row but keeps the horizontal position.
    case Qt::Key_Home:
        h->setValue(0);
        if (event->modifiers() & Qt::ControlModifier)
            v->setValue(0);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            v->setValue(v->maximum());
        else
            h->setValue(h->maximum());
        return;
    default:
        // Enter, Escape and the rest go on to the window (default and cancel buttons).
        event->ignore();
    }
}

void AnswerTextView::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("&Copy"), this, &AnswerTextView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(!selectedText().isEmpty());
    QAction *all = menu.addAction(tr("Select All"), this, &AnswerTextView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.addSeparator();
    // These are the view's own actions, so the menu shows the current wrap state, and they outlive
    // the menu, which does not take ownership of them.
    menu.addAction(m_findAction);
    menu.addAction(m_wrapAction);
    if (!m_extraActions.isEmpty()) {
        menu.addSeparator();
        menu.addActions(m_extraActions);
    }
    menu.exec(event->globalPos());
}
