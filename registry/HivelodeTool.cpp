// hivelode: the registry from the command line, for people and scripts.
//
// Exit status: 0 done, 1 nothing to show or the store refused (with a message on
// stderr, except for a missing key or value in query), 2 bad arguments.

#include "registry/HiveStore.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace hivelode;

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// minArgs and maxArgs count the positional arguments after the command name; options such as
// --type are not counted, so set takes exactly 4: ROOT, KEY, VALUE and DATA.
struct Command {
    std::string_view name;
    std::size_t minArgs; // ROOT and what follows it
    std::size_t maxArgs;
    std::string_view usage;
};

// Run checks these counts before it indexes the positional arguments, so an entry's minArgs must
// cover each index its branch uses. query, for one, reads positional[2] and so needs 3.
constexpr Command kCommands[] = {
    {"query", 3, 3, "hivelode query ROOT KEY VALUE"},
    {"set", 4, 4, "hivelode set ROOT KEY VALUE DATA --type REG_SZ|REG_DWORD"},
    {"create", 2, 2, "hivelode create ROOT KEY"},
    {"delete-value", 3, 3, "hivelode delete-value ROOT KEY VALUE"},
    {"delete-key", 2, 2, "hivelode delete-key ROOT KEY"},
    {"export", 1, 2, "hivelode export ROOT [KEY]"},
};

constexpr std::string_view kShortUsage =
    "usage: hivelode query|set|create|delete-value|delete-key|export ROOT [KEY [VALUE [DATA --type "
    "REG_SZ|REG_DWORD]]]\n";

void PrintHelp() {
    std::string help = "Reads and writes the Hivelode registry.\n\nusage:";
    // The first usage follows "usage:" on the same line; later ones are indented by 7 spaces, the
    // width of "usage: ", so the commands line up.
    for (const Command &command : kCommands)
        help.append(help.back() == ':' ? " " : "       ").append(command.usage).append("\n");
    help += "\nROOT is HKEY_CURRENT_USER (HKCU), HKEY_LOCAL_MACHINE (HKLM), HKEY_CLASSES_ROOT (HKCR),\n"
            "HKEY_USERS (HKU), HKEY_CURRENT_CONFIG (HKCC) or HKEY_DYN_DATA. KEY is a path below the\n"
            "root with backslashes between levels (Software\\Tarnlook). query prints a text value as\n"
            "stored without its final NUL, a number in decimal; it exits 1 and prints nothing when\n"
            "there is no such value. export prints the .reg text of a root or of one key.\n"
            "\nThe hives are files under $XDG_CONFIG_HOME/hivelode (the current user) and\n"
            "/etc/hivelode (the other roots), or all under $HIVELODE_HOME when it is set.\n";
    std::fputs(help.c_str(), stdout);
}

// Help is asked for by --help wherever an option may stand (before "--", not as the
// argument of --type), and by -h in place of the command or of ROOT.
bool IsHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// A null command means none was recognised, so the short form for all commands is printed instead
// of one command's own line. The explicit precision is needed because a string_view need not end
// in a NUL.
int Usage(std::string_view reason, const Command *command) {
    std::fprintf(stderr, "hivelode: %.*s\n", int(reason.size()), reason.data());
    if (command)
        std::fprintf(stderr, "usage: %.*s\n", int(command->usage.size()), command->usage.data());
    else
        std::fputs(std::string(kShortUsage).c_str(), stderr);
    return kUsage;
}

int Report(const StoreResult &result) {
    std::fprintf(stderr, "hivelode: %s\n", result.message.c_str());
    return kFailed;
}

// Writes by length, so NULs in a text value reach stdout. The flush is part of the test because a
// full disk or closed pipe may show only when the buffer is emptied.
bool WriteOut(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

int Query(hKey root, const std::string &key, const std::string &name) {
    Variant value;
    const StoreResult result = ReadTypedValue(root, key, name, value);
    if (!result.Ok()) {
        // An Empty result is told by the exit status alone.
        const bool empty = result.error == StoreError::KeyMissing ||
                           result.error == StoreError::ValueMissing || result.error == StoreError::WrongType;
        return empty ? kFailed : Report(result);
    }
    if (value.IsEmpty())
        return kFailed;
    // By now the value should be a Long or a String; String() throws on another type, which main
    // turns into status 1.
    const std::string text = value.IsLong() ? std::to_string(value.Long()) : value.String();
    return WriteOut(text + "\n") ? kDone : kFailed;
}

int Set(hKey root, const std::string &key, const std::string &name, const std::string &data,
        RegDataType type) {
    try {
        // The data goes in as text for both types. For REG_DWORD the conversion to a number
        // happens in WriteTypedValue, and text that is no number, such as "abc", comes back as a
        // ConversionError.
        const StoreResult result = WriteTypedValue(root, key, name, Variant(data), type);
        return result.Ok() ? kDone : Report(result);
    } catch (const ConversionError &error) {
        std::fprintf(stderr, "hivelode: %s: \"%s\" cannot be written as REG_DWORD\n", error.what(),
                     data.c_str());
        return kFailed;
    }
}

// Sorts the arguments into options and positional ones, checks them against the command's table
// entry, and only then calls the store, so a usage error changes nothing.
int Run(const std::vector<std::string> &args) {
    if (args.empty())
        return Usage("a command is missing", nullptr);
    if (IsHelp(args[0])) {
        PrintHelp();
        return kDone;
    }

    const Command *command = nullptr;
    for (const Command &candidate : kCommands)
        if (candidate.name == args[0])
            command = &candidate;
    if (!command)
        return Usage("unknown command \"" + args[0] + "\"", nullptr);

    std::vector<std::string> positional;
    std::string typeName;
    bool typeGiven = false;
    bool optionsEnded = false;
    bool helpAsked = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Only the first "--" is dropped; each argument after it is data, even one like "--type"
        // or another "--".
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--type") {
            if (i + 1 >= args.size())
                return Usage("--type needs REG_SZ or REG_DWORD", command);
            // Takes the next argument whatever it looks like and steps over it, so in "--type
            // --help" the second word is the type name and asks for no help.
            typeName = args[++i];
            typeGiven = true;
        } else if (!optionsEnded && arg.rfind("--type=", 0) == 0) {
            typeName = arg.substr(7);
            typeGiven = true;
        } else if (!optionsEnded && arg == "--help") {
            // Only noted here, so a bad option later on the line is still reported as a usage
            // error.
            helpAsked = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            // A single dash passes as data, so "-5" can be given as a number; data that starts
            // with two dashes has to follow "--".
            return Usage("unknown option " + arg, command);
        } else {
            positional.push_back(arg);
        }
    }
    // "-h" asks for help only where no value can stand: ROOT is never one. Elsewhere
    // it is a value like "-5".
    if (helpAsked || (!positional.empty() && positional[0] == "-h")) {
        PrintHelp();
        return kDone;
    }
    if (positional.size() < command->minArgs)
        return Usage("too few arguments", command);
    if (positional.size() > command->maxArgs)
        return Usage("too many arguments", command);

    RegDataType type = RegDataType::REG_SZ;
    if (command->name == "set") {
        if (!typeGiven)
            return Usage("--type REG_SZ or --type REG_DWORD is missing", command);
        if (typeName == "REG_SZ")
            type = RegDataType::REG_SZ;
        else if (typeName == "REG_DWORD")
            type = RegDataType::REG_DWORD;
        else
            return Usage("--type must be REG_SZ or REG_DWORD", command);
    } else if (typeGiven) {
        return Usage("--type belongs to set only", command);
    }

    const std::optional<hKey> root = RootFromName(positional[0]);
    if (!root)
        return Usage("\"" + positional[0] + "\" is not a root key", command);
    // export without KEY passes an empty path, which stands for the root itself.
    const std::string key = positional.size() > 1 ? positional[1] : std::string();

    if (command->name == "query")
        return Query(*root, key, positional[2]);
    if (command->name == "set")
        return Set(*root, key, positional[2], positional[3], type);
    if (command->name == "create") {
        const StoreResult result = CreateKey(*root, key);
        return result.Ok() ? kDone : Report(result);
    }
    if (command->name == "delete-value") {
        const StoreResult result = DeleteValue(*root, key, positional[2]);
        return result.Ok() ? kDone : Report(result);
    }
    if (command->name == "delete-key") {
        const StoreResult result = DeleteKey(*root, key);
        return result.Ok() ? kDone : Report(result);
    }
    // Only export is left at this point. A new entry in kCommands needs its own branch above, or
    // it would run as an export.
    std::string text;
    const StoreResult result = Export(*root, key, text);
    if (!result.Ok())
        return Report(result);
    return WriteOut(text) ? kDone : kFailed;
}

} // namespace

int main(int argc, char *argv[]) {
    // Last stop for exceptions such as a failed allocation: without it the program would abort
    // instead of ending with status 1 and a message.
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "hivelode: %s\n", error.what());
        return kFailed;
    }
}
