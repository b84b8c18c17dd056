/*
 * Builds the controls of the batch search tab, sizes them, arranges them in a grid and hands their
 * pointers to a DomainSearchTab, which connects them to the search. The constructor keeps that
 * order because the binding reads and fills the widgets as soon as it is made. What is set here
 * before then is only a starting look: the binding's first update overwrites the check box and the
 * action buttons from the search's state. Later calls of setActive are passed straight on to the
 * binding.
 */
#include "main/batch/DomainSearchPage.h"

#include "main/batch/DomainSearchTab.h"
#include "main/common/PageControls.h"
#include "main/common/Twips.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

using PageControls::Caption;
using PageControls::DesignMinimum;

// Qt's default tab order is the order of construction, and members are constructed in the header's
// order whatever this list says. Moving a declaration there changes how Tab walks the page.
DomainSearchPage::DomainSearchPage(DomainSearch &search, const EditMenu &menu,
                                   std::function<void(QPushButton *)> setCancelButton, QWidget *parent)
    : QWidget(parent), Label1(Caption(QStringLiteral("Domain(s) to Search:"), this)),
      Label2(Caption(QStringLiteral("www."), this)), Text1(PageControls::HistoryCombo(this)),
      Combo1(new QComboBox(this)),
      Check1(new QCheckBox(QStringLiteral("Do not append extension to domain name if one is typed"), this)),
      Command3(new QPushButton(QStringLiteral("&Add"), this)),
      Command1(new QPushButton(QStringLiteral("&Search"), this)),
      Command2(new QPushButton(QStringLiteral("&Register..."), this)),
      Command4(new QPushButton(QStringLiteral("&Launch Site..."), this)), ListView1(new QTreeView(this)),
      Image1(new QLabel(this)), lblProgress(Caption(QString(), this)), m_search(search) {
    setObjectName(QStringLiteral("DomainSearchPage"));
    Combo1->setMaxVisibleItems(20);
    Check1->setChecked(true);
    Command2->setEnabled(false);
    Command4->setEnabled(false);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("Tarnlook Homepage"));
    Image1->setAlignment(Qt::AlignCenter);
    lblProgress->setAlignment(Qt::AlignCenter);

    Text1->setAccessibleName(QStringLiteral("Domain to add"));
    Combo1->setAccessibleName(QStringLiteral("Extension to append"));
    ListView1->setAccessibleName(QStringLiteral("Domains to search"));
    Image1->setAccessibleName(QStringLiteral("Tarnlook Homepage"));
    Label2->setBuddy(Text1);
    Label1->setBuddy(Text1);

    buildLayout();
    // Passed by position: neighbours of one type, such as Command1 to Command4, would swap
    // silently if the order here left that of DomainSearchWidgets.
    m_binding = std::make_unique<DomainSearchTab>(
        DomainSearchWidgets{Text1, Combo1, Check1, Command1, Command2, Command3, Command4, ListView1, Image1,
                            menu.mnuEdit, menu.mnuEditEdit, menu.mnuEditDelete, menu.mnuEditSortByName,
                            menu.mnuEditSortByAdd, menu.mnuEditSortAscending, menu.mnuEditSortDescending,
                            lblProgress},
        m_search, std::move(setCancelButton));
}

// Defined here because the header only forward-declares DomainSearchTab, which unique_ptr must see
// whole to delete. The binding goes before QWidget deletes the child controls, so its destructor
// still finds the list.
DomainSearchPage::~DomainSearchPage() = default;

void DomainSearchPage::buildLayout() {
    // Sizes from the design, in twips: they are the smallest the controls take.
    // The name box takes what the row leaves; at the design's size that is its
    // designed width.
    DesignMinimum(Text1, 3000, 315);
    DesignMinimum(Combo1, 1815, 315);
    for (QPushButton *button : {Command3, Command1, Command2, Command4})
        DesignMinimum(button, 1335, 375);
    // At 96 dpi a pixel is 15 twips, so this minimum comes to 482 by 200 pixels.
    ListView1->setMinimumSize(Twips::ToPixelsX(7230), Twips::ToPixelsY(3000));
    Image1->setMinimumSize(Twips::ToPixelsX(1020), Twips::ToPixelsY(1020));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(Twips::ToPixelsX(105), Twips::ToPixelsY(105), Twips::ToPixelsX(105),
                             Twips::ToPixelsY(90));
    grid->setHorizontalSpacing(Twips::ToPixelsX(75));
    grid->setVerticalSpacing(Twips::ToPixelsY(60));
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch(1);
    top->addWidget(Check1);
    grid->addLayout(top, 0, 0, 1, 4);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Combo1, 1, 2);
    grid->addWidget(Command3, 1, 3);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command4);
    buttons->addSpacing(Twips::ToPixelsY(120));
    buttons->addWidget(Image1, 0, Qt::AlignHCenter);
    buttons->addWidget(lblProgress);
    buttons->addStretch(1);
    // The list spans columns 0 to 2 and so shares the stretch of column 1 with the name box;
    // column 3 has none and keeps the buttons' width.
    grid->addWidget(ListView1, 2, 0, 1, 3);
    grid->addLayout(buttons, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

void DomainSearchPage::setActive(bool active) {
    m_binding->TabShown(active);
}
