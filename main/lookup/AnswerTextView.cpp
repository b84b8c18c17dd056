#include "main/lookup/AnswerTextView.h"

#include "main/lookup/AnswerText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

constexpr int kTabStop = 8;
constexpr int kMarginPx = 2;

QString expandTabs(const QString &line) {
    if (!line.contains(QLatin1Char('\t')))
        return line;
    QString out;
    out.reserve(line.size() + kTabStop);
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            out.append(QString(kTabStop - out.size() % kTabStop, QLatin1Char(' ')));
        else
            out.append(c);
    }
    return out;
}

} // namespace

AnswerTextView::AnswerTextView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void AnswerTextView::ShowAnswer(const QByteArray &box) {
    const QByteArray shown = ResultBoxShownBytes(box);
    const bool cut = shown.size() != box.size();
    if (cut == m_shownCut && shown == m_shownBytes)
        return;
    setPlainText(ResultBoxShownText(box));
    m_shownBytes = shown;
    m_shownCut = cut;
}

void AnswerTextView::setPlainText(const QString &text) {
    m_shownBytes.clear();
    m_shownCut = false;
    m_text = text;
    m_lines = text.split(QLatin1Char('\n'));
    m_longest = 0;
    for (QString &line : m_lines) {
        line = expandTabs(line);
        m_longest = std::max(m_longest, int(std::min<qsizetype>(line.size(), INT_MAX)));
    }
    m_anchor = m_cursor = Spot{};
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

QString AnswerTextView::toPlainText() const {
    return m_text;
}

int AnswerTextView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int AnswerTextView::columnWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

void AnswerTextView::updateScrollBars() {
    const int visibleLines = std::max(1, (viewport()->height() - 2 * kMarginPx) / lineHeight());
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - visibleLines));
    verticalScrollBar()->setPageStep(visibleLines);
    verticalScrollBar()->setSingleStep(1);
    const qint64 width = qint64(m_longest) * columnWidth() + 2 * kMarginPx;
    const int visibleWidth = viewport()->width();
    horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(width - visibleWidth, 0, INT_MAX / 2)));
    horizontalScrollBar()->setPageStep(visibleWidth);
    horizontalScrollBar()->setSingleStep(columnWidth() * 4);
}

void AnswerTextView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void AnswerTextView::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}

void AnswerTextView::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    painter.setFont(font());
    const int height = lineHeight();
    const int cell = columnWidth();
    const int ascent = fontMetrics().ascent();
    const int first = verticalScrollBar()->value();
    const int visible = viewport()->height() / height + 2;
    const int xOffset = horizontalScrollBar()->value();
    const int firstColumn = std::max(0, (xOffset - kMarginPx) / cell);
    const int columns = viewport()->width() / cell + 2;
    const Spot from = std::min(m_anchor, m_cursor);
    const Spot to = std::max(m_anchor, m_cursor);
    const QPalette &pal = palette();

    for (int i = 0; i < visible && first + i < lineCount(); ++i) {
        const int lineIndex = first + i;
        const QString &line = m_lines.at(lineIndex);
        const int y = kMarginPx + i * height;
        const int x = kMarginPx + firstColumn * cell - xOffset;
        // The selected columns of this line, as cells.
        if (from < to && lineIndex >= from.line && lineIndex <= to.line) {
            const int selStart = lineIndex == from.line ? from.column : 0;
            const int selEnd = lineIndex == to.line ? to.column : int(line.size()) + 1;
            const int a = std::max(selStart, firstColumn);
            const int b = std::min(selEnd, firstColumn + columns);
            if (b > a)
                painter.fillRect(kMarginPx + a * cell - xOffset, y, (b - a) * cell, height,
                                 pal.brush(QPalette::Highlight));
        }
        if (firstColumn >= line.size())
            continue;
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(x, y + ascent, line.mid(firstColumn, columns));
    }
}

AnswerTextView::Spot AnswerTextView::spotAt(const QPoint &pos) const {
    Spot spot;
    const int line = verticalScrollBar()->value() + std::max(0, pos.y() - kMarginPx) / lineHeight();
    spot.line = std::clamp(line, 0, std::max(0, lineCount() - 1));
    const int x = pos.x() - kMarginPx + horizontalScrollBar()->value();
    const int column = (std::max(0, x) + columnWidth() / 2) / columnWidth();
    spot.column = lineCount() ? std::min(column, int(m_lines.at(spot.line).size())) : 0;
    return spot;
}

QString AnswerTextView::selectedText() const {
    const Spot from = std::min(m_anchor, m_cursor);
    const Spot to = std::max(m_anchor, m_cursor);
    if (!(from < to) || lineCount() == 0)
        return {};
    if (from.line == to.line)
        return m_lines.at(from.line).mid(from.column, to.column - from.column);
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
    viewport()->update();
}

void AnswerTextView::copy() const {
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void AnswerTextView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_cursor = spotAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_cursor;
    m_selecting = true;
    viewport()->update();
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
    m_cursor = spotAt(pos);
    viewport()->update();
}

void AnswerTextView::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double click selects the word under the pointer.
    const Spot at = spotAt(event->position().toPoint());
    if (lineCount() == 0)
        return;
    const QString &line = m_lines.at(at.line);
    auto isWord = [&](int i) { return i >= 0 && i < line.size() && !line.at(i).isSpace(); };
    int start = at.column;
    int end = at.column;
    while (isWord(start - 1))
        --start;
    while (isWord(end))
        ++end;
    m_anchor = {at.line, start};
    m_cursor = {at.line, end};
    m_selecting = false;
    viewport()->update();
}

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
    if (!m_extraActions.isEmpty()) {
        menu.addSeparator();
        menu.addActions(m_extraActions);
    }
    menu.exec(event->globalPos());
}
