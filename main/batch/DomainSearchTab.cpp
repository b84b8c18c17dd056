/*
 * Keeps the tab's widgets and the batch search's state in step. A user action reaches a handler,
 * where run copies the widgets into the state, calls a rule of the search and shows the result; a
 * change the search makes itself arrives through StateChanged and goes straight to updateWidgets.
 * Serial numbers tell which user-editable parts the search has changed, so that a refresh during a
 * run leaves half-typed input alone. Mouse, key, wheel and focus events of the list come in
 * through eventFilter. The widgets must outlive this object, whose destructor still touches the
 * list.
 */
#include "main/batch/DomainSearchTab.h"

#include "main/batch/BatchSearch.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/RegisterSite.h"
#include "main/batch/SearchList.h"
#include "main/common/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int kAvailableWidthTwips = 950;
constexpr int kNameMarginTwips = 120;

QStringList itemsOf(const QComboBox *box) {
    QStringList items;
    items.reserve(box->count());
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// Replaces a combo box's list, keeping the text typed into it.
void setItems(QComboBox *box, const QStringList &items) {
    // Filling an emptied box makes Qt choose its first item and show that text, so an editable box
    // gets its typed text back at the end. A box that is not editable stays on the first item
    // until the caller chooses again.
    const QString typed = box->isEditable() ? box->currentText() : QString();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    if (box->isEditable())
        box->setEditText(typed);
}

// Serials that differ from every one given, so that the first update shows each part.
DomainSearchState::Serials unshown(DomainSearchState::Serials serials) {
    // One less always differs: 4 becomes 3, and 0 wraps to the largest quint64, which is well
    // defined for unsigned numbers. The argument is a copy, so the search's own serials stay as
    // they are.
    for (quint64 *serial : {&serials.nameText, &serials.addHistory, &serials.extensionChoices,
                            &serials.extensionIndex, &serials.noAppendWhenTyped, &serials.hideSelection})
        --*serial;
    return serials;
}

// The list's columns as the view shows them: the "Add Index" column only orders the
// rows and is neither shown nor read out to a screen reader.
class ShownColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override {
        // The cut works because the enum value equals the number of columns before it: a value of
        // 2 would leave columns 0 and 1. Rows are untouched, so a row position in the view is the
        // same in SearchListModel, and the handlers pass positions on unmapped.
        return std::min(QIdentityProxyModel::columnCount(parent), int(SearchListModel::ColumnAddIndex));
    }
};

} // namespace

// Hands the text of an in-place edit to the rename rules instead of the model. It
// belongs to the list, which may close an open editor after the tab has gone.
class DomainSearchTab::RenameDelegate final : public QStyledItemDelegate {
public:
    RenameDelegate(DomainSearchTab *tab, QObject *parent) : QStyledItemDelegate(parent), m_tab(tab) {}

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line || !m_tab)
            return;
        const QString text = line->text();
        DomainSearchTab *tab = m_tab;
        tab->ListView1_AfterLabelEdit(index.row(), text);
    }

private:
    QPointer<DomainSearchTab> m_tab;
};

// The model is set early because setModel gives the header its sections to size and the list the
// selection model that copyWidgetsToState reads. The first updateWidgets comes last, when the view
// and the actions are ready to show the state.
DomainSearchTab::DomainSearchTab(const DomainSearchWidgets &widgets, DomainSearch &search,
                                 std::function<void(QPushButton *)> setCancelButton, QObject *parent)
    : QObject(parent), m_w(widgets), m_search(search), m_setCancelButton(std::move(setCancelButton)),
      m_applied(unshown(search.State().serials)) {
    QTreeView *list = m_w.ListView1;
    auto *shown = new ShownColumns(list);
    shown->setSourceModel(&m_search.Model());
    list->setModel(shown);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts only through the rename gesture and "&Rename Current".
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->setItemDelegate(new RenameDelegate(this, list));
    // QHeaderView emits sectionClicked only for clickable sections, and sorting by a click on a
    // column depends on it.
    list->header()->setSectionsClickable(true);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
    setColumnWidths();

    // Text1 keeps the text as typed, never completed from a history entry, and its
    // list changes only through the add history.
    m_w.Text1->setCompleter(nullptr);
    m_w.Text1->setInsertPolicy(QComboBox::NoInsert);

    m_w.Command1->setToolTip(QStringLiteral("Starts the search for the domain names on the list."));
    // Triggering a checkable action flips its mark before the handler runs. The marks are not read
    // back from the menu, so the updateWidgets after the handler settles them: a click on an
    // already checked entry first clears it, then the entry gets what the state says.
    for (QAction *action :
         {m_w.mnuEditSortByName, m_w.mnuEditSortByAdd, m_w.mnuEditSortAscending, m_w.mnuEditSortDescending})
        if (action)
            action->setCheckable(true);

    m_w.Image1->setPixmap(QPixmap(FramePath(m_animation.Frame())));
    connectWidgets();
    updateWidgets();
}

// The list lives on after the tab, as the page deletes its binding before its child controls. With
// the filters removed here, no event reaches a half-destroyed tab.
DomainSearchTab::~DomainSearchTab() {
    for (QObject *watched :
         {static_cast<QObject *>(m_w.ListView1), static_cast<QObject *>(m_w.ListView1->viewport())})
        watched->removeEventFilter(this);
}

QString DomainSearchTab::FramePath(int frame) {
    return QStringLiteral(":/images/frame%1.png").arg(frame);
}

void DomainSearchTab::setColumnWidths() {
    // The name column takes the room the list grows by.
    QHeaderView *header = m_w.ListView1->header();
    header->setSectionResizeMode(SearchListModel::ColumnName, QHeaderView::Stretch);
    header->setSectionResizeMode(SearchListModel::ColumnAvailable, QHeaderView::Interactive);
    m_w.ListView1->setColumnWidth(SearchListModel::ColumnAvailable, Twips::ToPixelsX(kAvailableWidthTwips));
}

// The click, key and menu handlers go through here. Copying first lets the rule see what was just
// typed or selected. If the rule emitted StateChanged, the widgets are already refreshed and the
// last call finds the serials applied; it is needed for a rule that emits nothing.
template <class Handler> void DomainSearchTab::run(Handler handler) {
    copyWidgetsToState();
    handler();
    updateWidgets();
}

void DomainSearchTab::connectWidgets() {
    DomainSearch &search = m_search;
    // This path skips run, so the widgets are not copied first. A text being typed still stays in
    // the box unless the search has set a new one.
    connect(&search, &DomainSearch::StateChanged, this, &DomainSearchTab::updateWidgets);
    connect(&search, &DomainSearch::FocusNameBox, this,
            [this] { m_w.Text1->setFocus(Qt::OtherFocusReason); });
    // The direct edit call opens the editor in spite of NoEditTriggers. It does not move the
    // current index, hence setCurrentIndex before it, which also selects the row.
    connect(&search, &DomainSearch::StartLabelEdit, this, [this](qint32 row) {
        const QModelIndex index = m_w.ListView1->model()->index(row, SearchListModel::ColumnName);
        m_w.ListView1->setCurrentIndex(index);
        m_w.ListView1->edit(index);
    });
    connect(&search, &DomainSearch::PopupEditMenu, this, [this] { popupMenu()->popup(m_popupAt); });

    connect(m_w.Command1, &QPushButton::clicked, this, &DomainSearchTab::Command1_Click);
    connect(&search, &DomainSearch::RowJudged, this, &DomainSearchTab::followJudgedRow);
    connect(&m_animation, &SearchAnimation::FrameChanged, this,
            [this](int frame) { m_w.Image1->setPixmap(QPixmap(FramePath(frame))); });
    // Scrolling by the scroll bar's own controls or the wheel is the user's.
    connect(m_w.ListView1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_userScrolled = m_runShown; });
    connect(m_w.Command2, &QPushButton::clicked, this, &DomainSearchTab::Command2_Click);
    connect(m_w.Command3, &QPushButton::clicked, this, &DomainSearchTab::Command3_Click);
    connect(m_w.Command4, &QPushButton::clicked, this, &DomainSearchTab::Command4_Click);

    QTreeView *list = m_w.ListView1;
    // Sections count from 0 and the sort rule's columns from 1, so section 0 goes out as column 1.
    connect(list->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { ListView1_ColumnClick(section + 1); });
    connect(list, &QAbstractItemView::doubleClicked, this, &DomainSearchTab::ListView1_DblClick);
    // Keys and focus changes arrive at the list itself, mouse buttons and the wheel at its
    // viewport, so both are watched.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);

    const auto onTriggered = [this](QAction *action, void (DomainSearchTab::*handler)()) {
        if (action)
            connect(action, &QAction::triggered, this, handler);
    };
    onTriggered(m_w.mnuEditEdit, &DomainSearchTab::mnuEditEdit_Click);
    onTriggered(m_w.mnuEditDelete, &DomainSearchTab::mnuEditDelete_Click);
    onTriggered(m_w.mnuEditSortByName, &DomainSearchTab::mnuEditSortByName_Click);
    onTriggered(m_w.mnuEditSortByAdd, &DomainSearchTab::mnuEditSortByAdd_Click);
    onTriggered(m_w.mnuEditSortAscending, &DomainSearchTab::mnuEditSortAscending_Click);
    onTriggered(m_w.mnuEditSortDescending, &DomainSearchTab::mnuEditSortDescending_Click);
    if (m_w.mnuEdit)
        connect(m_w.mnuEdit, &QMenu::aboutToShow, this, &DomainSearchTab::mnuEdit_Click);
}

// The handlers: each reads what the user typed and chose, runs the search's rule and
// shows what changed.
void DomainSearchTab::Command2_Click() {
    run([this] { m_search.Site().RegisterOrLookUpSelectedRow(); });
}

void DomainSearchTab::Command3_Click() {
    run([this] { m_search.List().AddTypedName(); });
}

void DomainSearchTab::Command4_Click() {
    run([this] { m_search.Site().OpenSelectedRowSite(); });
}

void DomainSearchTab::ListView1_DblClick() {
    run([this] { m_search.List().ActOnSelectedRow(); });
}

void DomainSearchTab::ListView1_ColumnClick(int column) {
    run([this, column] { m_search.List().SortByColumn(column); });
}

void DomainSearchTab::ListView1_AfterLabelEdit(qint32 position, const QString &newText) {
    run([&] { m_search.List().RenameRow(position, newText); });
}

void DomainSearchTab::ListView1_MouseUp(Qt::MouseButton button) {
    run([this, button] { m_search.List().ShowMenuOrArmRename(button); });
    // A left button going up ends a click, which moves the buttons to the row it selected.
    if (button == Qt::LeftButton)
        ListView1_Click();
}

void DomainSearchTab::ListView1_Click() {
    run([this] { m_search.List().ShowActionsForSelectedRow(); });
}

void DomainSearchTab::ListView1_LostFocus() {
    run([this] { m_search.List().RememberSelectedName(); });
}

void DomainSearchTab::ListView1_KeyDown(int key, Qt::KeyboardModifiers shift) {
    run([this, key, shift] { m_search.List().ActOnListKey(key, shift); });
}

void DomainSearchTab::mnuEdit_Click() {
    run([this] { m_search.List().EnableEditEntries(); });
}

void DomainSearchTab::mnuEditEdit_Click() {
    run([this] { m_search.List().StartRenamingSelectedRow(); });
}

void DomainSearchTab::mnuEditDelete_Click() {
    run([this] { m_search.List().DeleteSelectedRow(); });
}

void DomainSearchTab::mnuEditSortByName_Click() {
    run([this] { m_search.List().SortByName(); });
}

void DomainSearchTab::mnuEditSortByAdd_Click() {
    run([this] { m_search.List().SortByAddOrder(); });
}

void DomainSearchTab::mnuEditSortAscending_Click() {
    run([this] { m_search.List().SortAscending(); });
}

void DomainSearchTab::mnuEditSortDescending_Click() {
    run([this] { m_search.List().SortDescending(); });
}

// The menu bar's Edit menu doubles as the popup. Without one, a menu of the same actions is built
// on first use, kept for later calls and owned by the list.
QMenu *DomainSearchTab::popupMenu() {
    if (m_w.mnuEdit)
        return m_w.mnuEdit;
    if (!m_ownPopup) {
        m_ownPopup = new QMenu(m_w.ListView1);
        for (QAction *action : {m_w.mnuEditEdit, m_w.mnuEditDelete})
            if (action)
                m_ownPopup->addAction(action);
        m_ownPopup->addSeparator();
        for (QAction *action : {m_w.mnuEditSortByName, m_w.mnuEditSortByAdd, m_w.mnuEditSortAscending,
                                m_w.mnuEditSortDescending})
            if (action)
                m_ownPopup->addAction(action);
        connect(m_ownPopup, &QMenu::aboutToShow, this, &DomainSearchTab::mnuEdit_Click);
    }
    return m_ownPopup;
}

bool DomainSearchTab::eventFilter(QObject *watched, QEvent *event) {
    QTreeView *list = m_w.ListView1;
    if (watched == list->viewport() && event->type() == QEvent::Wheel)
        m_userScrolled = m_runShown;
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The press has already selected the row under the pointer.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::MouseButton button = mouse->button();
        // Stored before the handler runs, because the rule may emit PopupEditMenu during that call
        // and the menu opens at this point.
        m_popupAt = mouse->globalPosition().toPoint();
        ListView1_MouseUp(button);
        return false;
    }
    if (watched != list)
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Opening the popup menu leaves the list the focus it had.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            ListView1_LostFocus();
        return false;
    }
    // The sendEvent below passes through this same filter. With the flag set, the second pass
    // falls to the final return and the list handles the key; without it the filter would call
    // itself endlessly.
    if (event->type() == QEvent::KeyPress && !m_forwardingKey) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // Let the list move the selection first, so the buttons follow the row
            // that is selected now.
            m_forwardingKey = true;
            QCoreApplication::sendEvent(list, event);
            m_forwardingKey = false;
            ListView1_KeyDown(key->key(), key->modifiers());
            // The list has had the key already; returning false would move the selection a second
            // time.
            return true;
        }
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
            // F2 renames the selected row, as "&Rename Current" does.
            mnuEditEdit_Click();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            ListView1_KeyDown(key->key(), key->modifiers());
            return true;
        }
    }
    return false;
}

// Only the cancel role depends on this: while a run goes on, updateWidgets gives it to Command1 or
// takes it back.
void DomainSearchTab::TabShown(bool shown) {
    m_shown = shown;
    updateWidgets();
}

void DomainSearchTab::Command1_Click() {
    run([this] {
        BatchSearch &engine = m_search.Engine();
        if (engine.Phase() == EnginePhase::Running)
            engine.StopSearch();
        else
            engine.StartSearch();
    });
}

void DomainSearchTab::followJudgedRow(qint32 position) {
    // Set by the wheel or the scroll bar during a run and cleared by updateWidgets when the next
    // one starts. The scrollTo below sets the bar's value, which does not emit actionTriggered, so
    // following a row is not taken for the user's scrolling.
    if (m_userScrolled)
        return;
    const QModelIndex index = m_w.ListView1->model()->index(position, SearchListModel::ColumnName);
    if (index.isValid())
        m_w.ListView1->scrollTo(index);
}

// Writes the fields directly and not through the setters, so no serial moves and the next
// updateWidgets does not write the user's own input back over it.
void DomainSearchTab::copyWidgetsToState() {
    DomainSearchState &state = m_search.State();
    state.nameText = m_w.Text1->currentText();
    state.addHistory = itemsOf(m_w.Text1);
    // Combo1's items are the search's own (filled from the table); only the choice is read.
    state.extensionIndex = m_w.Combo1->currentIndex();
    state.extensionText = m_w.Combo1->currentText();
    state.noAppendWhenTyped = m_w.Check1->isChecked();
    state.command2Caption = m_w.Command2->text();
    const QModelIndexList selected = m_w.ListView1->selectionModel()->selectedRows();
    // The list allows one selected row, so the first is the only one; -1 stands for none. The
    // selection travels only from list to state: updateWidgets does not set it.
    state.selectedRow = selected.isEmpty() ? -1 : selected.first().row();
}

void DomainSearchTab::applyHideSelection(bool hide) {
    // A hidden selection takes the list's own colours while the list lacks the focus.
    QTreeView *list = m_w.ListView1;
    QPalette palette = list->palette();
    // The visible colours come from the style because the list's palette may still hold the hidden
    // ones from an earlier call. Only the Inactive group is changed, so the look with the focus
    // stays.
    const QPalette standard = list->style()->standardPalette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     hide ? palette.color(QPalette::Inactive, QPalette::Base)
                          : standard.color(QPalette::Inactive, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     hide ? palette.color(QPalette::Inactive, QPalette::Text)
                          : standard.color(QPalette::Inactive, QPalette::HighlightedText));
    list->setPalette(palette);
}

// Parts the user can edit are written only when their serial differs from the one last applied:
// applied 3 and now 4 rewrites the part, 4 and 4 leaves it. The rest follows the state or the
// engine on each call.
void DomainSearchTab::updateWidgets() {
    const DomainSearchState &state = m_search.State();
    const DomainSearchState::Serials &changed = state.serials;

    // Shown only when the search changed them.
    if (changed.addHistory != m_applied.addHistory)
        setItems(m_w.Text1, state.addHistory);
    if (changed.nameText != m_applied.nameText)
        m_w.Text1->setEditText(state.nameText);
    // New choices lose the chosen one, so it is chosen again.
    if (changed.extensionChoices != m_applied.extensionChoices)
        setItems(m_w.Combo1, state.extensionChoices);
    if (changed.extensionIndex != m_applied.extensionIndex ||
        changed.extensionChoices != m_applied.extensionChoices)
        m_w.Combo1->setCurrentIndex(state.extensionIndex);
    if (changed.noAppendWhenTyped != m_applied.noAppendWhenTyped)
        m_w.Check1->setChecked(state.noAppendWhenTyped);
    if (changed.hideSelection != m_applied.hideSelection)
        applyHideSelection(state.hideSelection);
    m_applied = changed;

    // From the search's phase: the caption, the cancel role (while this tab is
    // shown), the picture and the count.
    const BatchSearch &engine = m_search.Engine();
    const bool running = engine.Phase() == EnginePhase::Running;
    // True only on the first update of a run, since m_runShown still holds the previous one. A
    // scroll made in the last run thus no longer stops the list from following.
    if (running && !m_runShown)
        m_userScrolled = false;
    m_runShown = running;
    m_w.Command1->setText(running ? QStringLiteral("&Stop") : QStringLiteral("&Search"));
    const bool cancel = running && m_shown;
    // Acts on a change only. A run started on the shown tab gives Command1 the role once; leaving
    // the tab during the run takes it back with nullptr. The run's end on a hidden tab then calls
    // nothing, so a button another page has set keeps the role.
    if (cancel != m_cancelShown) {
        if (m_setCancelButton && (cancel || m_cancelShown))
            m_setCancelButton(cancel ? m_w.Command1 : nullptr);
        m_cancelShown = cancel;
    }
    m_animation.SetRunning(running);
    // Three rows judged out of ten read "3 of 10"; without a run the label is emptied.
    if (m_w.lblProgress)
        m_w.lblProgress->setText(
            running ? QStringLiteral("%1 of %2").arg(engine.RowsJudged()).arg(engine.RowsToJudge())
                    : QString());

    // Owned by the search alone.
    m_w.Command2->setText(state.command2Caption);
    m_w.Command2->setEnabled(state.command2Enabled);
    m_w.Command4->setEnabled(state.command4Enabled);
    const auto enable = [](QAction *action, bool enabled) {
        if (action)
            action->setEnabled(enabled);
    };
    // setChecked emits toggled and not triggered, so setting the marks does not start a sort
    // handler.
    const auto check = [](QAction *action, bool checked) {
        if (action)
            action->setChecked(checked);
    };
    enable(m_w.mnuEditEdit, state.renameEnabled);
    enable(m_w.mnuEditDelete, state.deleteEnabled);
    check(m_w.mnuEditSortByName, state.sortByNameChecked);
    check(m_w.mnuEditSortByAdd, state.sortByAddChecked);
    check(m_w.mnuEditSortAscending, state.sortAscendingChecked);
    check(m_w.mnuEditSortDescending, state.sortDescendingChecked);
}
