#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class DomainSearch;
class DomainSearchTab;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

// The Domain Search tab: its controls in a layout that gives the list the room the
// window grows by, and the binding that connects them to the batch search.
class DomainSearchPage final : public QWidget {
    Q_OBJECT
public:
    // The Edit menu entries the page's list answers to (the menu bar's own).
    struct EditMenu {
        QMenu *mnuEdit = nullptr;
        QAction *mnuEditEdit = nullptr;
        QAction *mnuEditDelete = nullptr;
        QAction *mnuEditSortByName = nullptr;
        QAction *mnuEditSortByAdd = nullptr;
        QAction *mnuEditSortAscending = nullptr;
        QAction *mnuEditSortDescending = nullptr;
    };

    // setCancelButton gives a button the cancel role (Esc presses it), nullptr none.
    DomainSearchPage(DomainSearch &search, const EditMenu &menu,
                     std::function<void(QPushButton *)> setCancelButton, QWidget *parent = nullptr);
    ~DomainSearchPage() override;

    // The window shows (true) or leaves (false) this page.
    void setActive(bool active);

    DomainSearch &Search() { return m_search; }
    DomainSearchTab &Binding() { return *m_binding; }

    QLabel *const Label1;
    QLabel *const Label2;
    QComboBox *const Text1;
    QComboBox *const Combo1;
    QCheckBox *const Check1;
    QPushButton *const Command3;
    QPushButton *const Command1;
    QPushButton *const Command2;
    QPushButton *const Command4;
    QTreeView *const ListView1;
    QLabel *const Image1;
    // "n of N" while a run goes on.
    QLabel *const lblProgress;

private:
    void buildLayout();

    DomainSearch &m_search;
    std::unique_ptr<DomainSearchTab> m_binding;
};
