/*
 * Connects the main window's Services and Help menus to the vendor server. The constructor builds
 * an upgrade check and two file downloads for one host, gives them callbacks into the window and
 * hooks up the menu entries, but fetches nothing until StartFetches is called. LoadServicesMenu
 * turns the services file into menu actions that carry their address as data, and it runs again as
 * the callback of the services download. The context's pointers are used long after construction,
 * so what they point to must outlive this object.
 */
#include "main/window/VendorServices.h"

#include "main/common/ServerSettings.h"
#include "main/lookup/ExtensionTable.h"
#include "main/vendor/ServicesFile.h"
#include "main/vendor/VendorKey.h"
#include "main/vendor/frmUpgrade.h"
#include "main/window/MainMenu.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QUrl>
#include <QWidget>

VendorServices::VendorServices(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context)) {
    // Host and key are taken once for the fetches built here, whereas mnuHelpUpgrade_Click reads
    // the server again at each click.
    const QString host = m_context.servers->VendorServer;
    UpgradeCheck::Services upgrade{m_context.prompter, m_context.shell, host, [this](bool checked) {
                                       m_context.menu->mnuHelpDisable->setChecked(checked);
                                   }};
    // The notice comes over the shown window, never over a dialog of the start.
    upgrade.mayNotify = [owner = m_context.owner] {
        // Without an owner the visibility test passes, and only an open modal dialog holds the
        // notice back.
        return (!owner || owner->isVisible()) && !QApplication::activeModalWidget();
    };
    m_upgrade = std::make_unique<UpgradeCheck>(std::move(upgrade));
    const std::optional<QByteArray> key = VendorKey::Effective(m_context.servers->VendorKey);
    m_dataFile = std::make_unique<DataFileDownload>(
        host, m_context.paths->WritableFile(ExtensionTableFile),
        DataFileDownload::Hooks{m_context.dataFileVersion, m_context.reloadExtensionTable}, key);
    m_services = std::make_unique<ServicesDownload>(
        host, m_context.paths->WritableFile(QString::fromLatin1(ServicesFile::FileName)),
        [this] { LoadServicesMenu(); }, key);
    connect(m_dataFile.get(), &DataFileDownload::LogLine, this, [this](const QString &line) { log(line); });
    connect(m_dataFile.get(), &DataFileDownload::Finished, this, [this] {
        if (!m_dataFile->Problem().isEmpty())
            log(QStringLiteral("The extension data file was not replaced: %1.").arg(m_dataFile->Problem()));
    });
    connect(m_services.get(), &ServicesDownload::Finished, this, [this] {
        if (!m_services->Problem().isEmpty())
            log(QStringLiteral("The services file was not replaced: %1.").arg(m_services->Problem()));
    });

    MainMenu &menu = *m_context.menu;
    // The entry's own check mark flips on the click; the switch decides what it shows.
    connect(menu.mnuHelpDisable, &QAction::triggered, this, [this] { mnuHelpDisable_Click(); });
    connect(menu.mnuHelpUpgrade, &QAction::triggered, this, &VendorServices::mnuHelpUpgrade_Click);
    // Entry 0 must already exist. It is connected once here because LoadServicesMenu reuses it and
    // never deletes it; later entries are connected where they are created.
    connect(menu.mnuServicesArray.first(), &QAction::triggered, this, [this] { mnuServicesArray_Click(0); });
}

VendorServices::~VendorServices() = default;

void VendorServices::log(const QString &text) const {
    if (m_context.log)
        m_context.log(text);
}

QString VendorServices::servicesFileToRead() const {
    return m_context.paths->DataFile(QString::fromLatin1(ServicesFile::FileName));
}

// The menu is disabled first and enabled only at the end, so an unreadable file or one with a bad
// line leaves it disabled.
void VendorServices::LoadServicesMenu() {
    MainMenu &menu = *m_context.menu;
    menu.mnuServices->menuAction()->setEnabled(false);
    while (menu.mnuServicesArray.size() > 1)
        delete menu.mnuServicesArray.takeLast();

    const ServicesList list = ServicesFile::Read(servicesFileToRead());
    if (!list.readable)
        return;
    // With three entries in the file, pass 0 refills the fixed entry, and passes 1 and 2 each find
    // the array one short and append a new action.
    for (int i = 0; i < list.entries.size(); ++i) {
        if (i >= menu.mnuServicesArray.size()) {
            QAction *element = menu.mnuServices->addAction(QString());
            connect(element, &QAction::triggered, this, [this, i] { mnuServicesArray_Click(i); });
            menu.mnuServicesArray.append(element);
        }
        QAction *element = menu.mnuServicesArray.at(i);
        element->setText(list.entries.at(i).caption);
        element->setData(list.entries.at(i).target);
        element->setEnabled(true);
    }
    if (list.stoppedAtBadLine)
        return;
    menu.mnuServices->menuAction()->setEnabled(true);
}

// No outcome is looked at here: results come back through the hooks and Finished signals set up in
// the constructor.
void VendorServices::StartFetches() {
    m_upgrade->Start();
    m_dataFile->Start();
    m_services->Start();
}

void VendorServices::mnuServicesArray_Click(int index) {
    const QList<QAction *> &elements = m_context.menu->mnuServicesArray;
    if (index < 0 || index >= elements.size())
        return;
    // The target is opened as it stands: characters an address may not hold (the
    // braces of an unreplaced "%{DOMAIN}") are escaped as a browser would, not
    // refused. Only web and mail addresses are opened; the shell says why anything else is not.
    const QUrl target(elements.at(index)->data().toString(), QUrl::TolerantMode);
    const QString entry = elements.at(index)->text().remove(QLatin1Char('&'));
    m_context.shell->OpenAddress(target.toString(QUrl::FullyEncoded), QStringLiteral("\"%1\"").arg(entry));
}

// If the entry was unmarked, the click marks it, before is false, the mark is taken off again and
// ToggleNotices(false) runs. The final mark comes through the callback given to UpgradeCheck.
// setChecked does not emit triggered, so this handler is not entered again.
void VendorServices::mnuHelpDisable_Click() {
    QAction *entry = m_context.menu->mnuHelpDisable;
    // QAction has already flipped its mark; the switch works from the mark it had.
    const bool before = !entry->isChecked();
    entry->setChecked(before);
    m_upgrade->ToggleNotices(before);
}

void VendorServices::mnuHelpUpgrade_Click() {
    frmUpgrade window(*m_context.prompter, *m_context.shell, m_context.servers->VendorServer,
                      m_context.owner);
    window.Run();
}
