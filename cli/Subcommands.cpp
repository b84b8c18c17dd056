#include "cli/CheckCommand.h"
#include "cli/CliOptions.h"
#include "cli/IpCommand.h"
#include "cli/WhoisCommand.h"

namespace cli {

const QList<Subcommand> &Subcommands() {
    static const QList<Subcommand> commands = {
        WhoisCommand(),
        CheckSubcommand(),
        IpSubcommand(),
    };
    return commands;
}

} // namespace cli
