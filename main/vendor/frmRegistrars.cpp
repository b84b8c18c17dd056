/*
 * Shows the registrar file as a sortable table and opens the site of the row that is
 * double-clicked. The constructor sets texts and connections, then calls buildLayout(), which
 * measures the finished buttons, and last Form_Load(), which fills the table and reports a read
 * error. Links and the help page go out through the shell passed in. The shell and error handler
 * are held by reference and must outlive the dialog.
 */
#include "main/vendor/frmRegistrars.h"

#include "main/common/Twips.h"
#include "main/status/GeneralError.h"
#include "main/vendor/RegistrarFile.h"
#include "platform/Shell.h"

#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

// The customised window flags name each title bar button wanted, which leaves out maximize.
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
    // Closing also deletes the dialog, so it must be created with new, and the caller must not use
    // its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Double-click on any registrar on the list to launch their website."));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setText(
        QStringLiteral("The pricing information is based on the annual cost of a domain. Some companies "
                       "require that you register multiple domains in order to receive these prices."));
    Label2->setWordWrap(true);

    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("Registrars"));
    ListView1->setHeaderLabels(
        {QStringLiteral("Registrar Name"), QStringLiteral("Web Address"), QStringLiteral("Price")});
    // The rows have no children, so the space for expand arrows is dropped.
    ListView1->setRootIsDecorated(false);
    // Lets the view measure one row for all, which holds because each row is plain text.
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Widths are in twips, 1440 to the inch, so 3600 stands for two and a half inches.
    ListView1->header()->resizeSection(0, Twips::ToPixelsX(3600));
    ListView1->header()->resizeSection(1, Twips::ToPixelsX(2800));
    // The signal's item and column are ignored; the handler works from the current row.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });

    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setText(QStringLiteral("What is a registrar?"));
    // Push buttons in a QDialog are auto-default, so without this Enter pressed in the list would
    // click one of them.
    Command2->setAutoDefault(false);
    connect(Command2, &QPushButton::clicked, this, &frmRegistrars::Command2_Click);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setText(QStringLiteral("&Close"));
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmRegistrars::Command1_Click);

    // Must follow the texts above, because the button size hints depend on the captions.
    buildLayout();
    Form_Load();
}

void frmRegistrars::buildLayout() {
    // The design size is a lower bound: a larger font or longer caption makes the button grow
    // instead of being cut off.
    for (QPushButton *button : {Command2, Command1})
        button->setMinimumHeight(std::max(button->sizeHint().height(), Twips::ToPixelsY(375)));
    Command2->setMinimumWidth(std::max(Command2->sizeHint().width(), Twips::ToPixelsX(1695)));
    Command1->setMinimumWidth(std::max(Command1->sizeHint().width(), Twips::ToPixelsX(1335)));
    // The list takes the room the window grows by; the buttons stay centred below it.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(Twips::ToPixelsX(45), Twips::ToPixelsY(120), Twips::ToPixelsX(45),
                             Twips::ToPixelsY(75));
    grid->setHorizontalSpacing(0);
    grid->addWidget(Label1, 0, 0, 1, 4);
    grid->addWidget(Label2, 1, 0, 1, 4);
    grid->addWidget(ListView1, 2, 0, 1, 4);
    grid->addWidget(Command2, 3, 1);
    grid->addWidget(Command1, 3, 2);
    // Equal stretch in the empty outer columns shares the spare width and keeps the two buttons in
    // the middle.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    const QSize design(Twips::ToPixelsX(8025), Twips::ToPixelsY(5250));
    // The larger of design and layout minimum is taken in each direction, so the contents fit even
    // when fonts need more than the design allows.
    setMinimumSize(design.expandedTo(minimumSizeHint()));
    resize(minimumSize());
}

void frmRegistrars::Form_Load() {
    const RegistrarList list = RegistrarFile::Read(QDir(m_programFolder).filePath(RegistrarFile::FileName));
    QList<QTreeWidgetItem *> items;
    items.reserve(list.rows.size());
    for (const RegistrarRow &row : list.rows)
        items.append(new QTreeWidgetItem(QStringList{row.name, row.address, row.price}));
    // The tree takes ownership of the items. They are added in one go before sorting is enabled,
    // so the rows are ordered once and not at each insertion.
    ListView1->addTopLevelItems(items);
    ListView1->setSortingEnabled(true);
    ListView1->sortByColumn(0, Qt::AscendingOrder);
    // Reported after the table is filled, so rows that came with the error are still shown. This
    // runs inside the constructor, before the caller can show the window.
    if (list.error.number != 0)
        m_errors.GeneralError(list.error, QStringLiteral("frmRegistrars Form_Load()"), QString());
}

void frmRegistrars::ListView1_DblClick() {
    const QTreeWidgetItem *row = ListView1->currentItem();
    // A row can be current without being selected, for instance after Ctrl+click clears the
    // selection, and an empty list has no current row; neither opens anything.
    if (!row || !row->isSelected())
        return;
    // Column 1 is the address and column 0 the name, in the order Form_Load() fills them; moving a
    // column means changing both places.
    m_shell.OpenAddress(RegistrarFile::SiteAddress(row->text(1)), QStringLiteral("the web site of %1").arg(row->text(0)));
}

void frmRegistrars::Command2_Click() {
    // A local page beside the program; the shell opens it as a file address.
    m_shell.OpenDocument(QDir(m_programFolder).filePath(QStringLiteral("whatisaregistrar.html")),
                         QStringLiteral("the page \"What is a registrar?\""));
}

void frmRegistrars::Command1_Click() {
    // Qt defers the deletion that follows to the event loop, so the button whose click led here
    // still exists when this returns.
    close();
}
