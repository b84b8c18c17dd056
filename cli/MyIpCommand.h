#pragma once

#include "cli/CliOptions.h"

namespace cli {

// "tarnlook-cli myip": the address finder's two addresses, for scripts.
Subcommand MyIpSubcommand();

} // namespace cli
