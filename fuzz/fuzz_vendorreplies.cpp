// The readers of the vendor web server's replies. The reply arrives in pieces of any
// size; the announced-length reader is asked after each, as the fetches ask it, and
// its verdict holds what it says: a complete reply's measured body has the announced
// length, within the limit. The body, the text written to the file, the services
// list and the version reply read any bytes.

#include "FuzzSupport.h"

#include "main/vendor/ReplyReader.h"
#include "main/vendor/ServicesFile.h"
#include "main/vendor/VersionReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);

    AnnouncedLengthReader reader;
    QByteArray reply;
    qsizetype at = 0;
    for (const qsizetype piece : fuzz::PieceSizes(input, input.size())) {
        reply += input.sliced(at, piece);
        at += piece;
        const AnnouncedLengthReader::Step step = reader.Advance(reply);
        FUZZ_CHECK(reader.AnnouncedLength() >= 0);
        if (step == AnnouncedLengthReader::Step::Refuse)
            break;
        if (step == AnnouncedLengthReader::Step::Complete) {
            FUZZ_CHECK(reader.AnnouncedLength() <= AnnouncedLengthReader::MaxBodyLength);
            FUZZ_CHECK(AnnouncedLengthReader::MeasuredBody(reply).size() == reader.AnnouncedLength());
            break;
        }
    }

    if (const std::optional<QByteArray> body = ReplyBody(input)) {
        FUZZ_CHECK(body->size() <= input.size() * 2);
        const QByteArray fileText = FileTextOfBody(*body);
        FUZZ_CHECK(fileText.endsWith("\r\n"));
        const ServicesList services = ServicesFile::Parse(*body);
        FUZZ_CHECK(services.readable);
        for (const ServiceEntry &entry : services.entries)
            FUZZ_CHECK(!entry.caption.contains(QLatin1Char('\t')) &&
                       !entry.target.contains(QLatin1Char('\t')));
    }
    (void)ServicesFile::Parse(input);

    if (VersionReplyForm::IsComplete(input)) {
        const std::optional<int> revision = VersionReplyForm::Revision(input);
        FUZZ_CHECK(revision.has_value() == (input.size() >= 6));
        if (revision)
            FUZZ_CHECK(*revision >= 0 && *revision <= 32767);
    }
    (void)LeadingNumber(input);
    FUZZ_CHECK(LeadingNumber(input) >= 0);
    return 0;
}
