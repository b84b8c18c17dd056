// The no-match marker and the registered rule read over an answer. The input's first
// line is the marker as the extension table holds it (Latin-1, "!" inverting), its
// second line the registered rule ("|" between texts), the rest the answer. The batch
// search's piece-by-piece scan reaches the verdict the single lookup reaches over the
// whole answer, however the answer is cut.

#include "FuzzSupport.h"

#include "main/batch/MarkerScan.h"
#include "main/lookup/AnswerJudge.h"

namespace {

AnswerVerdict ScanVerdict(const QString &marker, const QString &rule, const QByteArray &answer,
                          const std::vector<qsizetype> &pieces) {
    MarkerScan scan;
    scan.Reset(marker, rule);
    qsizetype at = 0;
    for (const qsizetype size : pieces) {
        scan.Feed(answer.sliced(at, size));
        at += size;
    }
    FUZZ_CHECK(scan.BytesRead() == answer.size());
    FUZZ_CHECK(scan.SaysNotRegistered() == AnswerSaysNotRegistered(answer, marker));
    FUZZ_CHECK(scan.ShowsRegistered() == AnswerShowsRegistered(answer, rule));
    return scan.Verdict();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const fuzz::FirstLineAndRest first = fuzz::SplitFirstLine(input);
    const fuzz::FirstLineAndRest second = fuzz::SplitFirstLine(first.rest);
    const QString marker = QString::fromLatin1(first.firstLine);
    const QString rule = QString::fromLatin1(second.firstLine);
    const QByteArray &answer = second.rest;

    const AnswerVerdict judged = JudgeAnswer(answer, marker, rule);
    FUZZ_CHECK(ScanVerdict(marker, rule, answer, {answer.size()}) == judged);
    if (fuzz::ShortEnoughForBytewise(answer.size()))
        FUZZ_CHECK(ScanVerdict(marker, rule, answer, std::vector<qsizetype>(answer.size(), 1)) == judged);
    FUZZ_CHECK(ScanVerdict(marker, rule, answer, fuzz::PieceSizes(input, answer.size())) == judged);
    return 0;
}
