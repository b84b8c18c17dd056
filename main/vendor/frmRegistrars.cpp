#include "main/vendor/frmRegistrars.h"

#include "main/common/Twips.h"
#include "main/status/GeneralError.h"
#include "main/vendor/RegistrarFile.h"
#include "platform/Shell.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

frmRegistrars::frmRegistrars(QString programFolder, platform::Shell &shell, GeneralErrorHandler &errors,
                             QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Label1(new QLabel(this)), Label2(new QLabel(this)), ListView1(new QTreeWidget(this)),
      Command2(new QPushButton(this)), Command1(new QPushButton(this)),
      m_programFolder(std::move(programFolder)), m_shell(shell), m_errors(errors) {
    setWindowTitle(QStringLiteral("ICANN-Accredited Domain Name Registrars"));
    if (owner)
        setWindowIcon(owner->windowIcon());
    setFixedSize(Twips::ToPixelsX(8025), Twips::ToPixelsY(5250));
    setAttribute(Qt::WA_DeleteOnClose);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Double-click on any registrar on the list to launch their website."));
    Label1->setGeometry(Twips::ToPixels(120, 120, 4575, 255));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setText(
        QStringLiteral("The pricing information is based on the annual cost of a domain. Some companies "
                       "require that you register multiple domains in order to receive these prices."));
    Label2->setWordWrap(true);
    Label2->setGeometry(Twips::ToPixels(120, 480, 7815, 495));

    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(Twips::ToPixels(45, 960, 7935, 3735));
    ListView1->setHeaderLabels(
        {QStringLiteral("Registrar Name"), QStringLiteral("Web Address"), QStringLiteral("Price")});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->resizeSection(0, Twips::ToPixelsX(3600));
    ListView1->header()->resizeSection(1, Twips::ToPixelsX(2800));
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });

    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setText(QStringLiteral("What is a registrar?"));
    Command2->setGeometry(Twips::ToPixels(2497, 4800, 1695, 375));
    Command2->setAutoDefault(false);
    connect(Command2, &QPushButton::clicked, this, &frmRegistrars::Command2_Click);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setText(QStringLiteral("&Close"));
    Command1->setGeometry(Twips::ToPixels(4192, 4800, 1335, 375));
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmRegistrars::Command1_Click);

    Form_Load();
}

void frmRegistrars::Form_Load() {
    const RegistrarList list = RegistrarFile::Read(QDir(m_programFolder).filePath(RegistrarFile::FileName));
    QList<QTreeWidgetItem *> items;
    items.reserve(list.rows.size());
    for (const RegistrarRow &row : list.rows)
        items.append(new QTreeWidgetItem(QStringList{row.name, row.address, row.price}));
    ListView1->addTopLevelItems(items);
    ListView1->setSortingEnabled(true);
    ListView1->sortByColumn(0, Qt::AscendingOrder);
    if (list.error.number != 0)
        m_errors.GeneralError(list.error, QStringLiteral("frmRegistrars Form_Load()"), QString());
}

void frmRegistrars::ListView1_DblClick() {
    const QTreeWidgetItem *row = ListView1->currentItem();
    if (!row || !row->isSelected())
        return;
    m_shell.OpenAddress(RegistrarFile::SiteAddress(row->text(1)), QStringLiteral("the web site of %1").arg(row->text(0)));
}

void frmRegistrars::Command2_Click() {
    // A local page beside the program; the shell opens it as a file address.
    m_shell.OpenDocument(QDir(m_programFolder).filePath(QStringLiteral("whatisaregistrar.html")),
                         QStringLiteral("the page \"What is a registrar?\""));
}

void frmRegistrars::Command1_Click() {
    close();
}
