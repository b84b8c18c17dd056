// The registrar referral scan of a registry answer. The input's first line is the name
// asked for, the rest the answer as received (its line ends expanded as the lookup
// does). The host found, if any, is the same whether the answer comes whole, a byte
// at a time (short answers) or in pieces of any size, and it is a non-empty text without a line end.

#include "FuzzSupport.h"

#include "main/lookup/AnswerText.h"
#include "main/lookup/ReferralScanner.h"

#include <optional>

namespace {

std::optional<QString> Scan(const QByteArray &name, const QByteArray &answer,
                            const std::vector<qsizetype> &pieces) {
    ReferralScanner scanner;
    scanner.Start(name);
    std::optional<QString> host;
    qsizetype at = 0;
    for (const qsizetype size : pieces) {
        const std::optional<QString> found = scanner.Feed(QByteArrayView(answer).sliced(at, size));
        at += size;
        if (found) {
            FUZZ_CHECK(!host); // reported once only
            host = found;
        }
    }
    const std::optional<QString> last = scanner.Finish();
    FUZZ_CHECK(!(host && last));
    return host ? host : last;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const fuzz::FirstLineAndRest parts = fuzz::SplitFirstLine(input);
    const QByteArray answer = ExpandLineFeeds(parts.rest);

    const std::optional<QString> whole =
        Scan(parts.firstLine, answer,
             answer.isEmpty() ? std::vector<qsizetype>{} : std::vector<qsizetype>{answer.size()});
    if (fuzz::ShortEnoughForBytewise(answer.size()))
        FUZZ_CHECK(whole == Scan(parts.firstLine, answer, std::vector<qsizetype>(answer.size(), 1)));
    FUZZ_CHECK(whole == Scan(parts.firstLine, answer, fuzz::PieceSizes(input, answer.size())));
    if (whole) {
        FUZZ_CHECK(!whole->isEmpty());
        FUZZ_CHECK(!whole->contains(QLatin1Char('\n')));
    }
    return 0;
}
