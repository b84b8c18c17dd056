#include "cli/CliOptions.h"
#include "cli/WhoisCommand.h"

namespace cli {

const QList<Subcommand> &Subcommands() {
    static const QList<Subcommand> commands = {
        WhoisCommand(),
    };
    return commands;
}

} // namespace cli
