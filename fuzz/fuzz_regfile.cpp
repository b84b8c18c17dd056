// The .reg reader of the hive store: any text is read or refused with a line number
// inside the text, and a hive it reads is written out as a text that reads back to
// the same hive (writing that again gives the same text).

#include "FuzzSupport.h"

#include "registry/RegFile.h"

#include <algorithm>
#include <string>
#include <string_view>

using hivelode::detail::HiveKey;
using hivelode::detail::ParseError;
using hivelode::detail::ParseRegText;
using hivelode::detail::WriteRegText;

namespace {

const std::string kRoot = "HKEY_CURRENT_USER";

int LineCount(std::string_view text) {
    return int(std::count(text.begin(), text.end(), '\n')) + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    HiveKey root;
    ParseError error;
    if (!ParseRegText(text, kRoot, root, error)) {
        FUZZ_CHECK(!error.reason.empty());
        FUZZ_CHECK(error.line >= 1 && error.line <= LineCount(text));
        return 0;
    }
    // Inputs are far below the store's size limit, so the text is always written.
    constexpr std::size_t kNoLimit = std::size_t(-1);
    std::string written;
    FUZZ_CHECK(WriteRegText(root, kRoot, true, kNoLimit, written));
    HiveKey reread;
    ParseError rereadError;
    FUZZ_CHECK(ParseRegText(written, kRoot, reread, rereadError));
    std::string rewritten;
    FUZZ_CHECK(WriteRegText(reread, kRoot, true, kNoLimit, rewritten));
    FUZZ_CHECK(rewritten == written);
    return 0;
}
