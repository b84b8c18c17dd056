#pragma once

#include "cli/CliOptions.h"

namespace cli {

// "tarnlook-cli update": one fetch of the extension table and one of the services
// file from the vendor web server, written by the same rules as the window's.
Subcommand UpdateSubcommand();

} // namespace cli
