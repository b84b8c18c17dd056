#include "finder/frmAddrscope.h"
#include "finder/standalone/StandaloneFinder.h"
#include "main/common/Settings.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompter.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("addrscope"));
    QApplication::setApplicationVersion(QStringLiteral(ADDRSCOPE_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Tarnlook"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/addrscope.png")));

    const QString folder = QCoreApplication::applicationDirPath();
    platform::QtPrompter prompter;
    platform::DesktopShell shell(folder);
    addrscope::StandaloneFinder finder({folder, &prompter, &shell, Settings::ReadServers(), {}, {}});
    prompter.SetParent(&finder.Window());
    finder.Window().show();
    return app.exec();
}
