// The no-match marker read over an answer. The input's first line is the marker as the
// extension table holds it (Latin-1, "!" inverting), the rest the answer. The batch
// search's piece-by-piece scan reaches the verdict the single lookup reaches over the
// whole answer, however the answer is cut.

#include "FuzzSupport.h"

#include "main/batch/MarkerScan.h"
#include "main/lookup/AnswerJudge.h"

namespace {

bool ScanVerdict(const QString &marker, const QByteArray &answer, const std::vector<qsizetype> &pieces) {
    MarkerScan scan;
    scan.Reset(marker);
    qsizetype at = 0;
    for (const qsizetype size : pieces) {
        scan.Feed(answer.sliced(at, size));
        at += size;
    }
    FUZZ_CHECK(scan.BytesRead() == answer.size());
    return scan.SaysNotRegistered();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const fuzz::FirstLineAndRest parts = fuzz::SplitFirstLine(input);
    const QString marker = QString::fromLatin1(parts.firstLine);
    const QByteArray &answer = parts.rest;

    const bool judged = AnswerSaysNotRegistered(answer, marker);
    FUZZ_CHECK(ScanVerdict(marker, answer, {answer.size()}) == judged);
    if (fuzz::ShortEnoughForBytewise(answer.size()))
        FUZZ_CHECK(ScanVerdict(marker, answer, std::vector<qsizetype>(answer.size(), 1)) == judged);
    FUZZ_CHECK(ScanVerdict(marker, answer, fuzz::PieceSizes(input, answer.size())) == judged);
    return 0;
}
