#pragma once

#include "main/common/AskingLine.h"
#include "main/lookup/DomainLookup.h"

#include <QObject>

#include <functional>

class QComboBox;
class AnswerTextView;
class QPushButton;
class QAction;
class QLabel;

// Binds the Whois Lookup tab's widgets to the domain lookup engine. The widgets hold
// what the user and the window set (the typed name, the chooser, the history list);
// they are copied into the engine before each click, and what the engine changed is
// copied back when it reports a change. The button's caption and cancel role and the
// progress line follow the engine's phase.
class WhoisLookupTab final : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QComboBox *txtIn = nullptr;  // editable; its list is the lookup history
        QComboBox *Combo2 = nullptr; // the extension chooser
        QPushButton *cmdSearch = nullptr;
        AnswerTextView *txtResult = nullptr; // read-only
        QLabel *lblProgress = nullptr;       // the server asked and since when (may be null)
    };

    // setCancelButton makes a button the one Escape presses (nullptr: none).
    WhoisLookupTab(const Widgets &widgets, DomainLookup &engine,
                   std::function<void(QPushButton *)> setCancelButton, QObject *parent = nullptr);

    // The button's handler: starts a lookup of the boxes, or stops the running one.
    void cmdSearch_Click();
    // Starts a lookup of the boxes, in place of a running one; the command-line
    // dispatch and the search list's lookup action call it after filling txtIn and
    // Combo2 and showing the tab.
    void StartLookup();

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
    void showProgress();

    Widgets m_w;
    DomainLookup &m_engine;
    std::function<void(QPushButton *)> m_setCancelButton;
    DomainLookupState::Serials m_applied;
    bool m_isCancelButton = false;
    bool m_shown = false;
    AskingLine m_progress;
    QAction *m_showJson = nullptr;
};
