#include "finder/frmFindOwner.h"

#include "finder/AddressRules.h"
#include "main/common/Twips.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

template <typename W> W *placed(W *widget, const char *name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(Twips::ToPixels(left, top, width, height));
    return widget;
}

} // namespace

QString frmFindOwner::ExplanationText() {
    return QStringLiteral(
        "Addrscope will now launch Tarnlook to determine the owner of your IP.    Select the "
        "address you would like to lookup and choose Find Owner.");
}

frmFindOwner::frmFindOwner(const FinderProgram &program, const QString &localIP, const QString &internetIP,
                           QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Image1(placed(new QLabel(this), "Image1", 120, 240, 480, 480)),
      Label1(placed(new QLabel(ExplanationText(), this), "Label1", 720, 120, 3735, 735)),
      optIP1(placed(new QRadioButton(QStringLiteral("Local:"), this), "optIP1", 720, 960, 3135, 255)),
      optIP2(placed(new QRadioButton(QStringLiteral("Internet:"), this), "optIP2", 720, 1200, 3015, 255)),
      cmdFindOwner(placed(new QPushButton(QStringLiteral("&Find Owner"), this), "cmdFindOwner", 2160, 1680,
                          1095, 375)),
      cmdCancel(placed(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel", 3360, 1680, 1095, 375)),
      m_program(program) {
    setWindowTitle(QStringLiteral("Find IP Owner"));
    setFixedSize(Twips::ToPixelsX(WidthTwips), Twips::ToPixelsY(HeightTwips));
    Image1->setPixmap(
        QPixmap(m_program.iconPath).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdFindOwner->setDefault(true);
    cmdCancel->setAutoDefault(false);
    // Esc closes the dialog as the cancel button does (QDialog's reject).
    connect(cmdFindOwner, &QPushButton::clicked, this, &frmFindOwner::cmdFindOwner_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindOwner::cmdCancel_Click);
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
    if (choices.selected == 1)
        optIP1->setChecked(true);
    else if (choices.selected == 2)
        optIP2->setChecked(true);
}

QString frmFindOwner::Tag(const QRadioButton *option) const {
    return option == optIP1 ? m_tag1 : option == optIP2 ? m_tag2 : QString();
}

void frmFindOwner::cmdFindOwner_Click() {
    hide();
    QString address;
    if (optIP1->isChecked())
        address = m_tag1;
    else if (optIP2->isChecked())
        address = m_tag2;
    if (!address.trimmed().isEmpty() && m_program.lookUpOwner)
        m_program.lookUpOwner(address);
    done(QDialog::Accepted);
}

void frmFindOwner::cmdCancel_Click() {
    reject();
}
