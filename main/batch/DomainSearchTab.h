#pragma once

#include "main/batch/DomainSearchState.h"
#include "main/batch/SearchAnimation.h"

#include <QObject>
#include <QPoint>

#include <functional>

class DomainSearch;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

// The widgets of the Domain Search tab, created by the main window.
struct DomainSearchWidgets {
    QComboBox *Text1 = nullptr;  // editable; its list is the add history
    QComboBox *Combo1 = nullptr; // the extension chooser
    QCheckBox *Check1 = nullptr;
    QPushButton *Command1 = nullptr; // "&Search" / "&Stop"
    QPushButton *Command2 = nullptr; // "&Register..." / "Wh&ois..."
    QPushButton *Command3 = nullptr; // "&Add"
    QPushButton *Command4 = nullptr; // "&Launch Site..."
    QTreeView *ListView1 = nullptr;
    QLabel *Image1 = nullptr;
    // The Edit menu, also popped up on the list. Without it the popup holds the
    // actions below.
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditEdit = nullptr;
    QAction *mnuEditDelete = nullptr;
    QAction *mnuEditSortByName = nullptr;
    QAction *mnuEditSortByAdd = nullptr;
    QAction *mnuEditSortAscending = nullptr;
    QAction *mnuEditSortDescending = nullptr;
    // "n of N" while a run goes on (may be null).
    QLabel *lblProgress = nullptr;
};

// Binds the Domain Search tab's widgets to the batch search: copies what the user
// typed and chose into the state before each handler, and shows the state after each
// change. Text1/Combo1/Check1 and the selection's look are shown only when the search
// changes them, as the state's serials tell, so the user's typing is left alone.
// Command1's caption and cancel role, the picture's movement and the "n of N" count
// follow the search's phase; the list keeps the row judged last in view unless the
// user scrolled it during the run.
class DomainSearchTab final : public QObject {
    Q_OBJECT
public:
    // setCancelButton gives Command1 the cancel role (Esc presses it) or, with
    // nullptr, takes it away.
    DomainSearchTab(const DomainSearchWidgets &widgets, DomainSearch &search,
                    std::function<void(QPushButton *)> setCancelButton, QObject *parent = nullptr);
    ~DomainSearchTab() override;

    // The window shows or leaves the Domain Search tab.
    void TabShown(bool shown);

    // "&Search" starts a run, "&Stop" stops it.
    void Command1_Click();
    void Command2_Click(); // Register... or Whois... for the selected row
    void Command3_Click(); // Add
    void Command4_Click(); // Launch Site...

    // Widgets -> state: what the user typed and chose, before each handler.
    void copyWidgetsToState();
    // State -> widgets, after each change.
    void updateWidgets();

    // The resource holding an animation frame.
    static QString FramePath(int frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class RenameDelegate;

    void ListView1_Click();
    void ListView1_DblClick();
    void ListView1_ColumnClick(int column); // column position, 1 to 3
    void ListView1_AfterLabelEdit(qint32 position, const QString &newText);
    void ListView1_MouseUp(Qt::MouseButton button);
    void ListView1_LostFocus();
    void ListView1_KeyDown(int key, Qt::KeyboardModifiers shift);
    void mnuEdit_Click(); // the Edit menu (or the list's popup) opens
    void mnuEditEdit_Click();
    void mnuEditDelete_Click();
    void mnuEditSortByName_Click();
    void mnuEditSortByAdd_Click();
    void mnuEditSortAscending_Click();
    void mnuEditSortDescending_Click();

    void connectWidgets();
    void setColumnWidths();
    void applyHideSelection(bool hide);
    void followJudgedRow(qint32 position);
    QMenu *popupMenu();
    template <class Handler> void run(Handler handler);

    DomainSearchWidgets m_w;
    DomainSearch &m_search;
    std::function<void(QPushButton *)> m_setCancelButton;
    DomainSearchState::Serials m_applied; // the search's changes the widgets show
    bool m_shown = true;                  // the Domain Search tab is the one shown
    bool m_runShown = false;              // the phase the widgets show: a run goes on
    bool m_cancelShown = false;
    bool m_userScrolled = false; // the user moved the list during this run
    bool m_following = false;    // the list scrolls to a judged row
    SearchAnimation m_animation;
    bool m_forwardingKey = false;
    QPoint m_popupAt; // where the last mouse button was released over the list
    QMenu *m_ownPopup = nullptr;
};
