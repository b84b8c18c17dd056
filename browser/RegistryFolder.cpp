/*
 * Reads one registry value through a library that is loaded at run time instead of being linked.
 * ReadInstallPath finds the folder of its own library, loads Hivelode from there, looks up two
 * functions by name, queries the value and copies it into a string. A failure to find the folder,
 * the library or a function ends in the same exception. The loaded library must outlast both
 * calls, so its holder lives until the function returns.
 */
#include "browser/RegistryFolder.h"

#include "browser/Tarnpane.h"
#include "browser/TarnpaneC.h"
#include "registry/HivelodeC.h"

#include <dlfcn.h>

namespace tarnpane {

namespace {

constexpr const char *kHivelodeFile = "libhivelode.so";
constexpr const char *kKey = "Software\\Tarnlook";
constexpr const char *kValue = "InstallPath";

[[noreturn]] void RegistryMissing(const std::string &why) {
    throw LookuyError(TARNPANE_ERROR_NO_REGISTRY, "the registry library cannot be loaded: " + why);
}

// The folder this library was loaded from, with a final "/".
std::string OwnFolder() {
    // Asks the loader which file holds ReadInstallPath, which gives this library's path and not
    // the program's. A path such as "/opt/x/libtarnpane.so" yields "/opt/x/"; a bare name yields
    // "./", whose slash keeps dlopen from searching the library path.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&ReadInstallPath), &info) == 0 || !info.dli_fname)
        RegistryMissing("the folder of libtarnpane.so is unknown");
    const std::string path = info.dli_fname;
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Holds Hivelode loaded for the length of one call.
class LoadedHivelode {
public:
    // RTLD_NOW makes unresolved symbols fail here and not in a later call. If the constructor
    // throws, the destructor does not run, so dlclose gets no null handle.
    explicit LoadedHivelode(const std::string &path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!m_handle) {
            const char *error = dlerror();
            RegistryMissing(error ? error : path);
        }
    }
    ~LoadedHivelode() { dlclose(m_handle); }
    LoadedHivelode(const LoadedHivelode &) = delete;
    LoadedHivelode &operator=(const LoadedHivelode &) = delete;

    // The pointer is valid only while this object lives. The caller takes the type from the
    // header's declaration with decltype.
    template <typename Function> Function *Find(const char *name) const {
        void *symbol = dlsym(m_handle, name);
        if (!symbol)
            RegistryMissing(std::string(name) + " is missing from " + kHivelodeFile);
        return reinterpret_cast<Function *>(symbol);
    }

private:
    void *m_handle;
};

} // namespace

std::string ReadInstallPath() {
    const LoadedHivelode hivelode(OwnFolder() + kHivelodeFile);
    auto *queryValue = hivelode.Find<decltype(Hivelode_QueryValue)>("Hivelode_QueryValue");
    auto *variantClear = hivelode.Find<decltype(Hivelode_VariantClear)>("Hivelode_VariantClear");

    HivelodeVariant value{};
    // The outcome is judged by the type left in value; a type other than string or long leaves the
    // text empty.
    queryValue(HIVELODE_HKEY_LOCAL_MACHINE, kKey, kValue, &value);
    std::string text;
    if (value.type == HIVELODE_VT_STRING && value.text)
        text.assign(value.text, value.text_length);
    else if (value.type == HIVELODE_VT_LONG)
        text = std::to_string(value.long_value);
    // Comes after the copy, because the text belongs to the variant until then.
    variantClear(&value);
    return text;
}

} // namespace tarnpane
