#include "browser/Tarnpane.h"

// The installed program folder, given by the build.
std::string tarnpane::clsIEHandle::FallbackFolder() {
    return TARNPANE_FALLBACK_FOLDER;
}
