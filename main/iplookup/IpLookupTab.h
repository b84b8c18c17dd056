#pragma once

#include "main/common/AskingLine.h"
#include "main/iplookup/IpLookup.h"

#include <QObject>

#include <functional>

class QComboBox;
class AnswerTextView;
class QLabel;
class QPushButton;

// The IP Lookup tab's controls, created and placed by the main window.
struct IpLookupTabWidgets {
    QComboBox *txtIn2 = nullptr;          // editable: the query and its history
    QPushButton *cmdSearch2 = nullptr;    // "&Search" / "&Stop"
    QComboBox *Combo3 = nullptr;          // hidden: the registry being asked
    AnswerTextView *txtResult2 = nullptr; // read-only: the answer or a redirect notice
    QLabel *lblProgress = nullptr;        // the registry asked and since when (may be null)
};

// Binds the IP lookup engine to the tab's widgets: the widgets' values go into the
// engine before each lookup, the engine's state comes back on StateChanged. The
// button's caption and cancel role and the progress line follow the engine's phase.
class IpLookupTab final : public QObject {
    Q_OBJECT
public:
    // setCancelButton makes a button the one Esc presses (nullptr: none).
    IpLookupTab(const IpLookupTabWidgets &widgets, IpLookup &engine,
                std::function<void(QPushButton *)> setCancelButton, QObject *parent = nullptr);

    // The window tells the binding whenever the IP Lookup tab is shown or hidden.
    void TabShown(bool shown);
    // "&Search" starts a lookup of the query, "&Stop" stops the running one.
    void cmdSearch2_Click();
    // Starts a lookup of the query box, in place of a running one.
    void StartLookup();
    // The owner lookup of the address finder; the window passes it on.
    void AddrscopeLookup(const QString &IP);
    IpLookup &Engine() { return m_engine; }

private:
    void copyWidgetsToState();
    void updateWidgets();
    void onFocusRequested(IpLookup::Focus target);
    void showProgress();

    IpLookupTabWidgets m_w;
    IpLookup &m_engine;
    std::function<void(QPushButton *)> m_setCancelButton;
    bool m_cancelApplied = false;
    IpLookupState::Serials m_applied; // what the widgets show of the engine's writes
    bool m_shown = false;
    AskingLine m_progress;
};
