#include "cli/CheckCommand.h"
#include "cli/CliOptions.h"
#include "cli/IpCommand.h"
#include "cli/MyIpCommand.h"
#include "cli/UpdateCommand.h"
#include "cli/PrintCommand.h"
#include "cli/WhoisCommand.h"

namespace cli {

const QList<Subcommand> &Subcommands() {
    static const QList<Subcommand> commands = {
        WhoisCommand(),
        CheckSubcommand(),
        IpSubcommand(),
        MyIpSubcommand(),
        UpdateSubcommand(),
        PrintSubcommand(),
    };
    return commands;
}

} // namespace cli
