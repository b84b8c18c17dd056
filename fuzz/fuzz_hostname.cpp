// The host-name checks and the international form of a name. Any text is checked
// without a crash; a name that can be sent has an ASCII form the plain check takes,
// and that form converts to itself.

#include "FuzzSupport.h"

#include "main/common/HostName.h"
#include "main/common/IdnName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString name = QString::fromUtf8(fuzz::Bytes(data, size));
    const NameCheck plain = CheckDomainName(name);
    (void)plain.Reason();
    const NameCheck query = CheckQueryText(name);
    if (query.Ok())
        for (const QChar c : name)
            FUZZ_CHECK(c.unicode() >= 0x20);

    const QueryName converted = ToQueryName(name);
    if (converted.Ok()) {
        for (const QChar c : converted.ascii)
            FUZZ_CHECK(c.unicode() > 0x20 && c.unicode() < 0x7f);
        FUZZ_CHECK(CheckDomainName(converted.ascii).Ok());
        const QueryName again = ToQueryName(converted.ascii);
        FUZZ_CHECK(again.Ok() && again.ascii == converted.ascii);
        (void)AsciiFormLogLine(name, converted);
    } else {
        (void)NoAsciiFormLogLine(name, converted.check);
        (void)InvalidDomainNameMessage(converted.check);
    }
    (void)WithAsciiFullStops(name);
    return 0;
}
