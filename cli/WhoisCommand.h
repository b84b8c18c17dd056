#pragma once

#include "cli/CliOptions.h"

namespace cli {

// tarnlook-cli whois: the Whois Lookup tab's search without a window.
Subcommand WhoisCommand();

} // namespace cli
