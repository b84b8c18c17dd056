#pragma once

#include "cli/CliOptions.h"

namespace cli {

// "tarnlook-cli ip": the IP Lookup tab's lookup, with ARIN's redirection to APNIC or RIPE.
Subcommand IpSubcommand();

} // namespace cli
