/*
 * Offers up to two addresses as radio buttons and passes the chosen one to the program's owner
 * lookup. AddressRules decides the captions, the visibility and the first selection; Form_Load
 * copies these into the buttons and keeps the addresses in m_tag1 and m_tag2. Find Owner reads the
 * tag of the checked button, not its caption, so the caption's wording can change freely.
 */
#include "finder/frmFindOwner.h"

#include "finder/AddressRules.h"
#include "main/common/Twips.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// Returns the widget so that it can be named inside the constructor's initializer list.
template <typename W> W *named(W *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

QString frmFindOwner::ExplanationText() {
    return QStringLiteral(
        "Addrscope will now launch Tarnlook to determine the owner of your IP.    Select the "
        "address you would like to lookup and choose Find Owner.");
}

// m_program is a reference, not a copy, so the FinderProgram passed in must outlive the dialog.
frmFindOwner::frmFindOwner(const FinderProgram &program, const QString &localIP, const QString &internetIP,
                           QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Image1(named(new QLabel(this), "Image1")), Label1(named(new QLabel(ExplanationText(), this), "Label1")),
      optIP1(named(new QRadioButton(QStringLiteral("Local:"), this), "optIP1")),
      optIP2(named(new QRadioButton(QStringLiteral("Internet:"), this), "optIP2")),
      cmdFindOwner(named(new QPushButton(QStringLiteral("&Find Owner"), this), "cmdFindOwner")),
      cmdCancel(named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel")), m_program(program) {
    setWindowTitle(QStringLiteral("Find IP Owner"));
    Image1->setFixedSize(Twips::ToPixelsX(480), Twips::ToPixelsY(480));
    Image1->setPixmap(
        QPixmap(m_program.iconPath).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The explanation wraps at the design's width and gets every line it wraps into.
    Label1->setFixedWidth(Twips::ToPixelsX(3735));
    // Needs the fixed width set first: width() then gives the width the text really wraps at, and
    // the height follows from it.
    Label1->setMinimumHeight(std::max(Label1->heightForWidth(Label1->width()), Twips::ToPixelsY(735)));
    for (QPushButton *button : {cmdFindOwner, cmdCancel})
        button->setMinimumSize(
            QSize(Twips::ToPixelsX(1095), Twips::ToPixelsY(375)).expandedTo(button->sizeHint()));
    auto *text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addSpacing(Twips::ToPixelsY(105));
    text->addWidget(optIP1);
    text->addWidget(optIP2);
    text->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdFindOwner);
    buttons->addWidget(cmdCancel);
    text->addLayout(buttons);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Twips::ToPixelsX(120), Twips::ToPixelsY(120), Twips::ToPixelsX(75),
                            Twips::ToPixelsY(135));
    row->setSpacing(Twips::ToPixelsX(120));
    row->addWidget(Image1, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    // The design's size, or more where the text needs it; the dialog does not grow.
    setFixedSize(QSize(Twips::ToPixelsX(WidthTwips), Twips::ToPixelsY(HeightTwips)).expandedTo(sizeHint()));
    cmdFindOwner->setDefault(true);
    // An auto-default button takes over the default role when it gets the focus; with this off,
    // the role stays with Find Owner.
    cmdCancel->setAutoDefault(false);
    // Esc closes the dialog as the cancel button does (QDialog's reject).
    connect(cmdFindOwner, &QPushButton::clicked, this, &frmFindOwner::cmdFindOwner_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindOwner::cmdCancel_Click);
    // Comes after the size is fixed, so the size was worked out with neither option hidden and
    // stays the same when only one is shown.
    Form_Load(localIP, internetIP);
}

void frmFindOwner::Form_Load(const QString &localIP, const QString &internetIP) {
    const AddressRules::OwnerChoices choices = AddressRules::ChooseOwnerOptions(localIP, internetIP);
    optIP1->setText(choices.first.caption);
    m_tag1 = choices.first.tag;
    optIP1->setVisible(choices.first.visible);
    optIP2->setText(choices.second.caption);
    m_tag2 = choices.second.tag;
    optIP2->setVisible(choices.second.visible);
    // A value other than 1 or 2 checks neither option; Find Owner then finds no address unless the
    // user picks one.
    if (choices.selected == 1)
        optIP1->setChecked(true);
    else if (choices.selected == 2)
        optIP2->setChecked(true);
}

// A pointer to neither option, null included, gives an empty text.
QString frmFindOwner::Tag(const QRadioButton *option) const {
    return option == optIP1 ? m_tag1 : option == optIP2 ? m_tag2 : QString();
}

void frmFindOwner::cmdFindOwner_Click() {
    // Takes the dialog off the screen before the lookup, which may start a program or show a
    // message of its own.
    hide();
    QString address;
    if (optIP1->isChecked())
        address = m_tag1;
    else if (optIP2->isChecked())
        address = m_tag2;
    // Keeps the promise that lookUpOwner never gets an empty address. Trimming serves the test
    // only; the tag is passed on as it stands.
    if (!address.trimmed().isEmpty() && m_program.lookUpOwner)
        m_program.lookUpOwner(address);
    // Reached with or without a lookup, so the dialog ends as accepted even when no address was
    // chosen.
    done(QDialog::Accepted);
}

void frmFindOwner::cmdCancel_Click() {
    reject();
}
