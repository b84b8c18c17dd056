#include "cli/CliOptions.h"

namespace cli {

const QList<Subcommand> &Subcommands() {
    static const QList<Subcommand> commands = {
    };
    return commands;
}

} // namespace cli
