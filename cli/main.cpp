#include "cli/CliOptions.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnlook"));
    return cli::RunCli(app.arguments().mid(1));
}
