#include "cli/CliOptions.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    // Qt's own event loop rather than GLib's: a program without windows needs nothing
    // from GLib, whose loop writes to a wake-up descriptor each time a socket is
    // watched or let go, four times per name of a batch search.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnlook"));
    return cli::RunCli(app.arguments().mid(1));
}
