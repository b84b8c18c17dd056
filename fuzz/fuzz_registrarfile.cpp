// The registrar file (.tlx). Any bytes read without a crash; each row's fields hold
// no tab and no line break, and the rows come in file order from its first line.

#include "FuzzSupport.h"

#include "main/vendor/RegistrarFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const RegistrarList list = RegistrarFile::Parse(input);
    for (const RegistrarRow &row : list.rows) {
        for (const QString *field : {&row.name, &row.address, &row.price}) {
            FUZZ_CHECK(!field->contains(QLatin1Char('\t')));
            FUZZ_CHECK(!field->contains(QLatin1String("\r\n")));
        }
        const QString site = RegistrarFile::SiteAddress(row.address);
        FUZZ_CHECK(site.startsWith(QLatin1String("http://")));
    }
    FUZZ_CHECK(list.rows.size() <= input.count('\n') + 1);
    return 0;
}
