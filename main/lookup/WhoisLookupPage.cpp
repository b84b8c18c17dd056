/*
 * Creates the lookup page's widgets, arranges them in a two-row grid and hands them to a
 * WhoisLookupTab, to which setActive and StartLookup forward. The engine is held by reference, so
 * it must outlive the page.
 */
#include "main/lookup/WhoisLookupPage.h"

#include "main/common/PageControls.h"
#include "main/common/Twips.h"
#include "main/lookup/AnswerBox.h"
#include "main/lookup/WhoisLookupTab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using PageControls::DesignMinimum;

// The widget pointers are const members and must be set in the initializer list; as children of
// the page, the widgets are deleted by Qt.
WhoisLookupPage::WhoisLookupPage(DomainLookup &engine, std::function<void(QPushButton *)> setCancelButton,
                                 QWidget *parent)
    : QWidget(parent), lblDom(PageControls::Caption(QStringLiteral("Domain: www."), this)),
      txtIn(PageControls::HistoryCombo(this)), Combo2(new QComboBox(this)),
      cmdSearch(new QPushButton(QStringLiteral("Search"), this)),
      lblProgress(PageControls::Caption(QString(), this)), txtResult(MakeAnswerBox(this)), m_engine(engine) {
    setObjectName(QStringLiteral("WhoisLookupPage"));
    Combo2->setMaxVisibleItems(20);
    lblDom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDom->setBuddy(txtIn);
    txtIn->setAccessibleName(QStringLiteral("Domain to look up"));
    Combo2->setAccessibleName(QStringLiteral("Extension"));
    txtResult->setAccessibleName(QStringLiteral("Whois answer"));

    DesignMinimum(txtIn, 2895, 315);
    DesignMinimum(Combo2, 1095, 315);
    DesignMinimum(cmdSearch, 1335, 375);
    txtResult->setMinimumSize(Twips::ToPixelsX(6000), Twips::ToPixelsY(3000));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(Twips::ToPixelsX(90), Twips::ToPixelsY(150), Twips::ToPixelsX(90),
                             Twips::ToPixelsY(90));
    grid->setHorizontalSpacing(Twips::ToPixelsX(75));
    grid->addWidget(lblDom, 0, 0);
    grid->addWidget(txtIn, 0, 1);
    grid->addWidget(Combo2, 0, 2);
    grid->addWidget(cmdSearch, 0, 3);
    grid->addWidget(lblProgress, 0, 4);
    grid->addWidget(txtResult, 1, 0, 1, 5);
    // Spare width goes to the progress column and spare height to the answer row, so the input row
    // keeps its height.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(1, 1);

    // Comes last because the binding receives the finished widgets.
    m_binding = std::make_unique<WhoisLookupTab>(
        WhoisLookupTab::Widgets{txtIn, Combo2, cmdSearch, txtResult, lblProgress}, m_engine,
        std::move(setCancelButton));
}

// Defined here because the header only forward-declares WhoisLookupTab, and unique_ptr needs the
// complete type to delete it. Members go before QWidget deletes its children, so the binding is
// destroyed while the widgets still exist.
WhoisLookupPage::~WhoisLookupPage() = default;

void WhoisLookupPage::setActive(bool active) {
    m_binding->TabShown(active);
}

void WhoisLookupPage::StartLookup() {
    m_binding->StartLookup();
}
