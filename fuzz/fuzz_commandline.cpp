// The main program's command line. Any text is read without a crash into one of its
// actions, each with what it needs: a search file's path (empty only after a bare
// "file:\\", which then fails to load), an address host that is an address, a domain
// lookup with a name.

#include "FuzzSupport.h"

#include "main/lookup/ExtensionTable.h"
#include "main/window/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const ExtensionTable table = [] {
        ExtensionTable t;
        t.LoadText("#5\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/\r\n"
                   "co.uk\twhois.nic.uk\tNo match\thttps://r.test/\r\nuk\twhois.nic.uk\tNo match\thttps://r.test/\r\n");
        return t;
    }();
    static const QStringList chooser = {QStringLiteral(".com"), QStringLiteral(".net"), QStringLiteral(".de"),
                                        QStringLiteral(".co.uk"), QStringLiteral(".uk")};
    const QString commandLine = QString::fromUtf8(fuzz::Bytes(data, size));
    const CommandLineAction action = ParseCommandLine(commandLine, table, chooser);
    switch (action.kind) {
    case CommandLineAction::Kind::None:
        FUZZ_CHECK(!action.StartsLookup());
        break;
    case CommandLineAction::Kind::ImportSearch:
        FUZZ_CHECK(!action.path.isEmpty() || commandLine == QLatin1String("file:\\\\"));
        break;
    case CommandLineAction::Kind::IpLookup:
        FUZZ_CHECK(IsAddressHost(action.text));
        break;
    case CommandLineAction::Kind::DomainLookup:
        FUZZ_CHECK(!action.text.isEmpty());
        FUZZ_CHECK(action.extension.isEmpty() || chooser.contains(action.extension));
        break;
    }
    (void)HostOfCommandLine(commandLine);
    return 0;
}
