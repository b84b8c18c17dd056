#include "main/lookup/WhoisLookupTab.h"

#include "main/lookup/AnswerTextView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

WhoisLookupTab::WhoisLookupTab(const Widgets &widgets, DomainLookup &engine,
                               std::function<void(QPushButton *)> setCancelButton, QObject *parent)
    : QObject(parent), m_w(widgets), m_engine(engine), m_setCancelButton(std::move(setCancelButton)),
      m_applied(engine.State().serials), m_progress(widgets.lblProgress) {
    // The history list belongs to the lookup: Enter must not add the typed text to it.
    m_w.txtIn->setInsertPolicy(QComboBox::NoInsert);
    connect(m_w.cmdSearch, &QPushButton::clicked, this, &WhoisLookupTab::cmdSearch_Click);
    connect(&m_engine, &DomainLookup::StateChanged, this, &WhoisLookupTab::updateWidgets);
    m_showJson = new QAction(tr("Show RDAP &JSON"), this);
    m_showJson->setCheckable(true);
    m_showJson->setEnabled(false);
    connect(m_showJson, &QAction::toggled, this, &WhoisLookupTab::showResult);
    m_w.txtResult->AddContextAction(m_showJson);
    updateWidgets();
}

void WhoisLookupTab::showResult() {
    const DomainLookupState &state = m_engine.State();
    const bool json = m_showJson->isChecked() && !state.rdapJson.isEmpty();
    m_w.txtResult->ShowAnswer(json ? state.rdapJson : state.result);
}

void WhoisLookupTab::TabShown(bool shown) {
    m_shown = shown;
    updateWidgets();
}

void WhoisLookupTab::cmdSearch_Click() {
    if (m_engine.Phase() == EnginePhase::Running)
        m_engine.Stop();
    else
        StartLookup();
}

void WhoisLookupTab::StartLookup() {
    copyWidgetsToState();
    m_engine.Start(m_engine.State().boxes);
}

// Which server the running lookup asks, and since when; nothing while none runs.
void WhoisLookupTab::showProgress() {
    const QStringList &asked = m_engine.ServersAsked();
    m_progress.Show(m_engine.Phase() == EnginePhase::Running,
                    asked.isEmpty() ? QStringLiteral("the RDAP service") : asked.last());
}

void WhoisLookupTab::copyWidgetsToState() {
    DomainLookupState &state = m_engine.State();
    state.boxes.name = m_w.txtIn->currentText();
    state.boxes.extensions.clear();
    for (int i = 0; i < m_w.Combo2->count(); ++i)
        state.boxes.extensions.append(m_w.Combo2->itemText(i));
    state.boxes.chosen = m_w.Combo2->currentIndex();
    state.history.clear();
    for (int i = 0; i < m_w.txtIn->count(); ++i)
        state.history.append(m_w.txtIn->itemText(i));
}

// Everything the tab shows is derived here: the caption and the cancel role from the
// engine's phase; texts and choices only when the engine changed them, as its serials
// tell, so the window's own settings (a refilled chooser) are not overwritten by
// stale copies.
void WhoisLookupTab::updateWidgets() {
    const DomainLookupState &state = m_engine.State();
    const DomainLookupState::Serials &changed = state.serials;

    if (changed.history != m_applied.history) {
        const QString typed = m_w.txtIn->currentText();
        m_w.txtIn->clear();
        m_w.txtIn->addItems(state.history);
        m_w.txtIn->setEditText(typed);
    }
    if (changed.name != m_applied.name || changed.history != m_applied.history)
        m_w.txtIn->setEditText(state.boxes.name);
    if (changed.chosen != m_applied.chosen) {
        const int index = m_w.Combo2->findText(state.boxes.Chosen(), Qt::MatchFixedString);
        if (index >= 0)
            m_w.Combo2->setCurrentIndex(index);
    }
    m_w.txtIn->setEnabled(state.boxesEnabled);
    m_w.Combo2->setEnabled(state.boxesEnabled);
    if (changed.rdapJson != m_applied.rdapJson) {
        m_showJson->setEnabled(!state.rdapJson.isEmpty());
        // A new answer is shown readable first.
        const QSignalBlocker quiet(m_showJson);
        m_showJson->setChecked(false);
    }
    if (changed.result != m_applied.result || changed.rdapJson != m_applied.rdapJson)
        showResult();
    const bool running = m_engine.Phase() == EnginePhase::Running;
    m_w.cmdSearch->setText(running ? QStringLiteral("&Stop") : QStringLiteral("&Search"));
    const bool cancel = running && m_shown;
    if (cancel != m_isCancelButton && m_setCancelButton) {
        m_setCancelButton(cancel ? m_w.cmdSearch : nullptr);
        m_isCancelButton = cancel;
    }
    showProgress();
    // The name box takes the focus back at the end of a lookup only while this tab
    // is shown.
    if (changed.focus != m_applied.focus && m_shown && m_w.txtIn->isEnabled())
        m_w.txtIn->setFocus();
    m_applied = changed;
}
