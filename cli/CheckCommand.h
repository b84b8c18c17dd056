#pragma once

#include "cli/CliOptions.h"

namespace cli {

// tarnlook-cli check: the Domain Search tab's batch availability search.
Subcommand CheckSubcommand();

} // namespace cli
