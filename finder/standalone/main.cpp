#include "finder/frmAddrscope.h"
#include "finder/standalone/StandaloneFinder.h"
#include "main/common/Settings.h"
#include "platform/DesktopShell.h"
#include "platform/Paths.h"
#include "platform/QtPrompter.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("addrscope"));
    QApplication::setApplicationVersion(QStringLiteral(ADDRSCOPE_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Tarnlook"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/addrscope.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnlook.Addrscope"));

    // tarnlook is started from this program's own folder; the licence lies with the data
    // files (beside the program in the build tree, in share/tarnlook once installed).
    const QString folder = QCoreApplication::applicationDirPath();
    const QString documents = platform::Paths::ForRunningProgram().ProgramFolder();
    platform::QtPrompter prompter;
    platform::DesktopShell shell(documents);
    addrscope::StandaloneFinder finder(
        {folder, &prompter, &shell, Settings::ReadServers(), ServerSettings::HttpPort, {}, documents});
    prompter.SetParent(&finder.Window());
    finder.Window().show();
    return app.exec();
}
