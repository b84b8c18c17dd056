#include "main/iplookup/IpLookupTab.h"

#include "main/lookup/AnswerTextView.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

QStringList itemsOf(const QComboBox &box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    return items;
}

} // namespace

IpLookupTab::IpLookupTab(const IpLookupTabWidgets &widgets, IpLookup &engine,
                         std::function<void(QPushButton *)> setCancelButton, QObject *parent)
    : QObject(parent), m_w(widgets), m_engine(engine), m_setCancelButton(std::move(setCancelButton)),
      m_progress(widgets.lblProgress) {
    // The chooser holds the registries in index order; the window only selects items.
    if (itemsOf(*m_w.Combo3) != m_engine.State().registries) {
        m_w.Combo3->clear();
        m_w.Combo3->addItems(m_engine.State().registries);
        m_w.Combo3->setCurrentIndex(0);
    }
    m_applied = m_engine.State().serials;

    connect(m_w.cmdSearch2, &QPushButton::clicked, this, &IpLookupTab::cmdSearch2_Click);
    connect(&m_engine, &IpLookup::StateChanged, this, &IpLookupTab::updateWidgets);
    connect(&m_engine, &IpLookup::FocusRequested, this, &IpLookupTab::onFocusRequested);
    updateWidgets();
}

void IpLookupTab::TabShown(bool shown) {
    m_shown = shown;
    updateWidgets();
}

void IpLookupTab::cmdSearch2_Click() {
    if (m_engine.Phase() == EnginePhase::Running)
        m_engine.Stop();
    else
        StartLookup();
}

void IpLookupTab::StartLookup() {
    copyWidgetsToState();
    m_engine.Start(m_w.txtIn2->currentText());
}

void IpLookupTab::AddrscopeLookup(const QString &IP) {
    copyWidgetsToState();
    m_engine.AddrscopeLookup(IP);
}

// Which registry's server the running lookup asks, and since when.
void IpLookupTab::showProgress() {
    m_progress.Show(m_engine.Phase() == EnginePhase::Running, m_engine.ServerFor(m_engine.State().registry));
}

// What the user may have changed since the engine last wrote: the typed query, the
// history (cleared by "Clear Search History") and the registry chosen.
void IpLookupTab::copyWidgetsToState() {
    IpLookupState &state = m_engine.State();
    state.query = m_w.txtIn2->currentText();
    state.history = itemsOf(*m_w.txtIn2);
    if (m_w.Combo3->currentIndex() >= 0)
        state.registry = m_w.Combo3->currentIndex();
}

// Every enabled state and caption of the tab is derived here: the caption and the
// cancel role from the engine's phase; fields the window may also set (the history
// by "Clear Search History", the chooser by its refill) only when the engine has
// written them since, as its serials tell.
void IpLookupTab::updateWidgets() {
    const IpLookupState &state = m_engine.State();

    if (state.serials.history != m_applied.history) {
        m_applied.history = state.serials.history;
        if (itemsOf(*m_w.txtIn2) != state.history) {
            const QString text = m_w.txtIn2->currentText();
            m_w.txtIn2->clear();
            m_w.txtIn2->addItems(state.history);
            m_w.txtIn2->setEditText(text);
        }
    }
    if (state.serials.query != m_applied.query) {
        m_applied.query = state.serials.query;
        if (m_w.txtIn2->currentText() != state.query)
            m_w.txtIn2->setEditText(state.query);
    }
    if (state.serials.registry != m_applied.registry) {
        m_applied.registry = state.serials.registry;
        m_w.Combo3->setCurrentIndex(state.registry);
    }
    if (state.serials.result != m_applied.result) {
        m_applied.result = state.serials.result;
        m_w.txtResult2->ShowAnswer(state.result);
    }
    m_w.txtIn2->setEnabled(state.inputsEnabled);
    m_w.Combo3->setEnabled(state.inputsEnabled);
    const bool running = m_engine.Phase() == EnginePhase::Running;
    m_w.cmdSearch2->setText(running ? QStringLiteral("&Stop") : QStringLiteral("&Search"));
    const bool cancel = running && m_shown;
    if (cancel != m_cancelApplied) {
        if (m_setCancelButton)
            m_setCancelButton(cancel ? m_w.cmdSearch2 : nullptr);
        m_cancelApplied = cancel;
    }
    showProgress();
}

void IpLookupTab::onFocusRequested(IpLookup::Focus target) {
    // A control that cannot take the focus (hidden, disabled) simply does not. The
    // query box takes it back at the end of a lookup only while this tab is shown.
    if (target == IpLookup::Focus::SearchButton)
        m_w.cmdSearch2->setFocus();
    else if (m_shown && m_w.txtIn2->isEnabled())
        m_w.txtIn2->setFocus();
}
