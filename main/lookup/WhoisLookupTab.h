#pragma once

#include "main/lookup/DomainLookup.h"

#include <QObject>

#include <functional>

class QComboBox;
class AnswerTextView;
class QPushButton;
class QAction;

// Binds the Whois Lookup tab's widgets to the domain lookup engine. The widgets hold
// what the user and the window set (the typed name, the chooser, the history list,
// the caption the tab rules gave the button); they are copied into the engine before
// each click, and what the engine changed is copied back when it reports a change.
class WhoisLookupTab final : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QComboBox *txtIn = nullptr;  // editable; its list is the lookup history
        QComboBox *Combo2 = nullptr; // the extension chooser
        QPushButton *cmdSearch = nullptr;
        AnswerTextView *txtResult = nullptr; // read-only
    };

    // setCancelButton makes a button the one Escape presses (nullptr: none).
    WhoisLookupTab(const Widgets &widgets, DomainLookup &engine,
                   std::function<void(QPushButton *)> setCancelButton, QObject *parent = nullptr);

    // The button's handler; the command-line dispatch and the search list's lookup
    // action call it after filling txtIn and Combo2 and showing the tab.
    void cmdSearch_Click();

    // The window reports whether the Whois Lookup tab is the one shown.
    void TabShown(bool shown);

    DomainLookup &Engine() { return m_engine; }
    // The result box's context-menu entry that shows the last RDAP answer's raw JSON
    // in place of its readable text (checkable; enabled after an RDAP answer).
    QAction *ShowRdapJsonAction() const { return m_showJson; }

private:
    void copyWidgetsToState();
    void updateWidgets();
    void showResult();

    Widgets m_w;
    DomainLookup &m_engine;
    std::function<void(QPushButton *)> m_setCancelButton;
    DomainLookupState::Serials m_applied;
    bool m_isCancelButton = false;
    QAction *m_showJson = nullptr;
};
