#pragma once

#include "main/vendor/DataFileDownload.h"
#include "main/vendor/ServicesDownload.h"
#include "main/vendor/UpgradeCheck.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
struct MainMenu;
struct ServerSettings;

namespace platform {
class Paths;
class Prompter;
class Shell;
} // namespace platform

// The main window's side of the vendor web server: the Services menu built from the
// services file, the three fetches started at load (upgrade check, data file,
// services file) and the Help menu's upgrade entries.
class VendorServices final : public QObject {
    Q_OBJECT
public:
    struct Context {
        QWidget *owner = nullptr;
        MainMenu *menu = nullptr;
        const platform::Paths *paths = nullptr;
        const ServerSettings *servers = nullptr;
        platform::Prompter *prompter = nullptr;
        platform::Shell *shell = nullptr;
        // The loaded table's version, and the reload after a newer table was written.
        std::function<QString()> dataFileVersion;
        std::function<void()> reloadExtensionTable;
        // Writes a line to the status log (why a downloaded file was not taken).
        std::function<void(const QString &)> log;
    };

    explicit VendorServices(Context context, QObject *parent = nullptr);
    ~VendorServices() override;

    // Rebuilds the Services menu from the services file.
    void LoadServicesMenu();
    // Starts the upgrade check, the data file fetch and the services fetch, in that order.
    void StartFetches();

    void mnuServicesArray_Click(int index);
    void mnuHelpDisable_Click();
    void mnuHelpUpgrade_Click();

    DataFileDownload &DataFile() { return *m_dataFile; }
    ServicesDownload &ServicesFetch() { return *m_services; }
    UpgradeCheck &Upgrade() { return *m_upgrade; }

private:
    QString servicesFileToRead() const;
    void log(const QString &text) const;

    Context m_context;
    std::unique_ptr<UpgradeCheck> m_upgrade;
    std::unique_ptr<DataFileDownload> m_dataFile;
    std::unique_ptr<ServicesDownload> m_services;
};
