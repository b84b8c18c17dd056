#include "main/iplookup/IpLookupTab.h"

#include "main/lookup/AnswerTextView.h"

#include <QComboBox>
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
    : QObject(parent), m_w(widgets), m_engine(engine), m_engineAlive(&engine),
      m_setCancelButton(std::move(setCancelButton)) {
    // The chooser holds the registries in index order; the window only selects items.
    if (itemsOf(*m_w.Combo3) != m_engine.State().registries) {
        m_w.Combo3->clear();
        m_w.Combo3->addItems(m_engine.State().registries);
        m_w.Combo3->setCurrentIndex(0);
    }
    const IpLookupState &state = m_engine.State();
    m_queryVersion = state.queryVersion;
    m_historyVersion = state.historyVersion;
    m_registryVersion = state.registryVersion;
    m_resultVersion = state.resultVersion;
    m_captionVersion = state.captionVersion;

    m_engine.SetViewReader([this](IpLookupState &s) { readWidgets(s); });
    connect(m_w.cmdSearch2, &QPushButton::clicked, &m_engine, &IpLookup::cmdSearch2_Click);
    connect(&m_engine, &IpLookup::StateChanged, this, &IpLookupTab::updateWidgets);
    connect(&m_engine, &IpLookup::FocusRequested, this, &IpLookupTab::onFocusRequested);
}

IpLookupTab::~IpLookupTab() {
    if (m_engineAlive)
        m_engineAlive->SetViewReader({});
}

void IpLookupTab::TabShown(bool shown) {
    m_engine.SetTabShown(shown);
}

void IpLookupTab::readWidgets(IpLookupState &state) const {
    state.query = m_w.txtIn2->currentText();
    state.history = itemsOf(*m_w.txtIn2);
    if (m_w.Combo3->currentIndex() >= 0)
        state.registry = m_w.Combo3->currentIndex();
    state.caption = m_w.cmdSearch2->text();
}

// Every enabled state and caption of the tab is derived here. Fields the window may
// also set (captions by the tab rules, the history by "Clear Search History", the
// chooser by its refill) are applied only when the engine has written them since.
void IpLookupTab::updateWidgets() {
    const IpLookupState &state = m_engine.State();

    if (state.historyVersion != m_historyVersion) {
        m_historyVersion = state.historyVersion;
        if (itemsOf(*m_w.txtIn2) != state.history) {
            const QString text = m_w.txtIn2->currentText();
            m_w.txtIn2->clear();
            m_w.txtIn2->addItems(state.history);
            m_w.txtIn2->setEditText(text);
        }
    }
    if (state.queryVersion != m_queryVersion) {
        m_queryVersion = state.queryVersion;
        if (m_w.txtIn2->currentText() != state.query)
            m_w.txtIn2->setEditText(state.query);
    }
    if (state.registryVersion != m_registryVersion) {
        m_registryVersion = state.registryVersion;
        m_w.Combo3->setCurrentIndex(state.registry);
    }
    if (state.resultVersion != m_resultVersion) {
        m_resultVersion = state.resultVersion;
        m_w.txtResult2->ShowAnswer(state.result);
    }
    if (state.captionVersion != m_captionVersion) {
        m_captionVersion = state.captionVersion;
        m_w.cmdSearch2->setText(state.caption);
    }

    m_w.txtIn2->setEnabled(state.inputsEnabled);
    m_w.Combo3->setEnabled(state.inputsEnabled);
    if (state.cancelButton != m_cancelApplied) {
        m_cancelApplied = state.cancelButton;
        if (m_setCancelButton)
            m_setCancelButton(state.cancelButton ? m_w.cmdSearch2 : nullptr);
    }
}

void IpLookupTab::onFocusRequested(IpLookup::Focus target) {
    // A control that cannot take the focus (hidden, disabled) simply does not.
    if (target == IpLookup::Focus::SearchButton)
        m_w.cmdSearch2->setFocus();
    else if (m_w.txtIn2->isEnabled())
        m_w.txtIn2->setFocus();
}
