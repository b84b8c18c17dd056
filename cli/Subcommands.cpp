#include "cli/CheckCommand.h"
#include "cli/CliOptions.h"

namespace cli {

const QList<Subcommand> &Subcommands() {
    static const QList<Subcommand> commands = {
        CheckSubcommand(),
    };
    return commands;
}

} // namespace cli
