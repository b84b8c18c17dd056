/*
 * Builds the lookup page's widgets, lays them out in a grid and hands them to an IpLookupTab,
 * which carries the exchange between widgets and engine. The binding is made at the end of the
 * constructor because it fills and connects the widgets at once. After that, setActive and the two
 * lookup calls just forward to it.
 */
#include "main/iplookup/IpLookupPage.h"

#include "main/common/PageControls.h"
#include "main/common/Twips.h"
#include "main/iplookup/IpLookupTab.h"
#include "main/lookup/AnswerBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

using PageControls::DesignMinimum;

IpLookupPage::IpLookupPage(IpLookup &engine, std::function<void(QPushButton *)> setCancelButton,
                           QWidget *parent)
    : QWidget(parent), lblDom2(PageControls::Caption(QStringLiteral("Query:"), this)),
      txtIn2(PageControls::HistoryCombo(this)), cmdSearch2(new QPushButton(QStringLiteral("Search"), this)),
      Combo3(new QComboBox(this)), lblProgress(PageControls::Caption(QString(), this)),
      txtResult2(MakeAnswerBox(this)), m_engine(engine) {
    setObjectName(QStringLiteral("IpLookupPage"));
    // Combo3 is a child of the page but is not in the grid. Without this call it would appear,
    // unplaced, as soon as the page is shown.
    Combo3->setVisible(false);
    lblDom2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDom2->setBuddy(txtIn2);
    txtIn2->setAccessibleName(QStringLiteral("IP address or network to look up"));
    Combo3->setAccessibleName(QStringLiteral("Registry"));
    txtResult2->setAccessibleName(QStringLiteral("IP lookup answer"));

    // The label column is as wide as the design's, so the query box starts where the
    // Whois Lookup tab's name box does.
    lblDom2->setMinimumWidth(std::max(lblDom2->sizeHint().width(), Twips::ToPixelsX(1275 - 90 - 75)));
    DesignMinimum(txtIn2, 3375, 315);
    DesignMinimum(cmdSearch2, 1335, 375);
    txtResult2->setMinimumSize(Twips::ToPixelsX(6000), Twips::ToPixelsY(3000));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(Twips::ToPixelsX(90), Twips::ToPixelsY(150), Twips::ToPixelsX(90),
                             Twips::ToPixelsY(90));
    grid->setHorizontalSpacing(Twips::ToPixelsX(75));
    grid->addWidget(lblDom2, 0, 0);
    grid->addWidget(txtIn2, 0, 1);
    grid->addWidget(cmdSearch2, 0, 2);
    grid->addWidget(lblProgress, 0, 3);
    // The answer box spans the four columns, and the stretch on row 1 and column 3 gives it the
    // spare room.
    grid->addWidget(txtResult2, 1, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);

    m_binding =
        std::make_unique<IpLookupTab>(IpLookupTabWidgets{txtIn2, cmdSearch2, Combo3, txtResult2, lblProgress},
                                      m_engine, std::move(setCancelButton));
}

// Defined here because the header only forward-declares IpLookupTab, and the unique_ptr needs the
// complete type to delete it. The binding goes with the members, before the QWidget base deletes
// the widgets it points to.
IpLookupPage::~IpLookupPage() = default;

void IpLookupPage::setActive(bool active) {
    m_binding->TabShown(active);
}

void IpLookupPage::StartLookup() {
    m_binding->StartLookup();
}

void IpLookupPage::AddrscopeLookup(const QString &IP) {
    m_binding->AddrscopeLookup(IP);
}
