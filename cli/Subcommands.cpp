#include "cli/CliOptions.h"
#include "cli/IpCommand.h"

namespace cli {

const QList<Subcommand> &Subcommands() {
    static const QList<Subcommand> commands = {
        IpSubcommand(),
    };
    return commands;
}

} // namespace cli
