#include "main/window/SingleInstance.h"
#include "main/window/frmNewWhois.h"
#include "platform/QtPrompter.h"
#include "platform/DesktopShell.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnlook"));
    QApplication::setOrganizationName(QStringLiteral("Tarnlook"));
    // The installed desktop entry: desktops match the window to its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnlook.Tarnlook"));

    // The command line is the program's arguments joined by single blanks.
    const QString commandLine = app.arguments().mid(1).join(QLatin1Char(' '));

    SingleInstance instance(QStringLiteral("tarnlook"));
    // A start that carries a search file or an address while a copy runs hands it to
    // that copy's window, which loads or looks it up; only a bare start asks.
    if (!commandLine.isEmpty() && instance.OtherCopyRuns() && instance.HandOver(commandLine))
        return 0;
    platform::QtPrompter prompter;
    const platform::Paths paths = platform::Paths::ForRunningProgram();
    platform::DesktopShell shell(paths.ProgramFolder());

    const Settings settings(paths.WritableFile(QStringLiteral("tarnlook.ini")));
    frmNewWhois::Setup setup{paths, &prompter, &shell, Settings::ReadServers(), &settings,
                             [&] { return instance.OtherCopyRuns(); }, {}};
    frmNewWhois window(std::move(setup));
    prompter.SetParent(&window);
    QObject::connect(&instance, &SingleInstance::CommandLineReceived, &window, &frmNewWhois::TakeCommandLine);
    if (!window.Start(commandLine))
        return 0;
    return app.exec();
}
