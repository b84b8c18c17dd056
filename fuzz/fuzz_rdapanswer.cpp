// The RDAP answer reader and its readable text. Any bytes read as a domain answer (or
// an error) without a crash; the text made of them keeps every value on its own line
// (no control character but the CR LF that ends each line), and the registrar link
// it would follow is an https address on port 443 or none.

#include "FuzzSupport.h"

#include "main/rdap/RdapAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const RdapDomain domain = ReadRdapDomain(input);
    FUZZ_CHECK(domain.ok == domain.problem.isEmpty());
    if (!domain.registrarLink.isEmpty()) {
        FUZZ_CHECK(domain.registrarLink.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
        FUZZ_CHECK(domain.registrarLink.port(443) == 443);
    }
    if (const std::optional<RdapError> error = ReadRdapError(input))
        (void)error->Summary();

    const QByteArray text = RdapReadableText(domain, &domain, domain.registrarLink, domain.problem);
    FUZZ_CHECK(text.isEmpty() || text.endsWith("\r\n"));
    QByteArray withoutLineEnds = text;
    withoutLineEnds.replace("\r\n", "");
    for (const char c : withoutLineEnds)
        FUZZ_CHECK(uchar(c) >= 0x20 && c != 0x7f);
    for (const QString &value : domain.status) {
        const QString shown = RdapTextValue(value);
        FUZZ_CHECK(!shown.contains(QLatin1Char('\n')) && !shown.contains(QLatin1Char('\r')));
    }
    return 0;
}
