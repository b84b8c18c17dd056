// The readers of the vendor web server's replies. The reply arrives in pieces of any
// size; the HTTP reader is asked after each, as the fetches ask it, and fed in pieces
// it reads as it reads the whole: the same verdict once the whole has arrived, the same
// body of exactly the announced length, within the limit. The text a body is written
// as, the checks of a downloaded table and services file, the signature file and the
// version reply read any bytes.

#include "FuzzSupport.h"

#include "main/vendor/DownloadChecks.h"
#include "main/vendor/ReplyReader.h"
#include "main/vendor/ServicesFile.h"
#include "main/vendor/VendorKey.h"
#include "main/vendor/VersionReply.h"

namespace {

struct Reading {
    HttpReplyReader::Step step = HttpReplyReader::Step::Wait;
    QByteArray body;
    qint64 length = -1;
};

Reading readWhole(const QByteArray &reply) {
    HttpReplyReader reader;
    Reading reading{reader.Advance(reply), {}, reader.AnnouncedLength()};
    if (reading.step == HttpReplyReader::Step::Complete)
        reading.body = reader.Body(reply);
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    using Step = HttpReplyReader::Step;

    // In pieces: the verdict on the first piece that decides is the whole's verdict
    // on that much; a refusal or a completion is final.
    const Reading whole = readWhole(input);
    HttpReplyReader reader;
    QByteArray reply;
    qsizetype at = 0;
    Step step = Step::Wait;
    for (const qsizetype piece : fuzz::PieceSizes(input, input.size())) {
        reply += input.sliced(at, piece);
        at += piece;
        step = reader.Advance(reply);
        if (step != Step::Wait) {
            const Reading sofar = readWhole(reply);
            FUZZ_CHECK(sofar.step == step);
            if (step == Step::Complete) {
                FUZZ_CHECK(reader.Body(reply) == sofar.body);
                FUZZ_CHECK(reader.Body(reply) == whole.body);
            }
            break;
        }
    }
    FUZZ_CHECK(step == whole.step);
    if (whole.step == Step::Complete) {
        FUZZ_CHECK(whole.body.size() == whole.length);
        FUZZ_CHECK(whole.length >= 0 && whole.length <= HttpReplyReader::MaxBodyLength);
    }
    if (whole.step == Step::Wait)
        FUZZ_CHECK(!reader.ProblemAtClose().isEmpty());

    const QByteArray fileText = FileTextOfBody(input);
    FUZZ_CHECK(fileText.endsWith("\r\n"));
    // A table that reads cleanly has a plain version and entries the reader takes.
    if (!DownloadChecks::TableProblem(fileText)) {
        FUZZ_CHECK(DownloadChecks::PlainTableVersion(QByteArrayView(fileText).first(fileText.indexOf("\r\n"))));
        FUZZ_CHECK(fileText.count("\r\n") >= 2);
    }
    if (!DownloadChecks::ServicesProblem(fileText)) {
        const ServicesList services = ServicesFile::Parse(fileText);
        FUZZ_CHECK(!services.entries.isEmpty() && !services.stoppedAtBadLine);
    }
    if (const std::optional<QByteArray> signature = VendorKey::DecodeSignatureFile(input))
        FUZZ_CHECK(signature->size() == VendorKey::SignatureSize);

    const ServicesList services = ServicesFile::Parse(input);
    for (const ServiceEntry &entry : services.entries)
        FUZZ_CHECK(!entry.caption.contains(QLatin1Char('\t')) && !entry.target.contains(QLatin1Char('\t')));

    if (VersionReplyForm::IsComplete(input)) {
        const std::optional<int> revision = VersionReplyForm::Revision(input);
        FUZZ_CHECK(revision.has_value() == (input.size() >= 6));
        if (revision)
            FUZZ_CHECK(*revision >= 0 && *revision <= 32767);
    }
    FUZZ_CHECK(LeadingNumber(input) >= 0);
    return 0;
}
