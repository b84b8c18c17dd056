/*
 * Turns an address into a started program and carries failures back across a C boundary. The
 * folder from ReadInstallPath, or FallbackFolder when that is empty, is joined to the program name
 * and given with the address to StartDetached. A failed start leaves the C++ method as a
 * LookuyError, which Tarnpane_Lookuy turns into a return code and a copied text.
 */
#include "browser/DetachedStart.h"
#include "browser/RegistryFolder.h"
#include "browser/Tarnpane.h"
#include "browser/TarnpaneC.h"

#include <cstdio>
#include <cstring>

namespace tarnpane {

namespace {
constexpr const char *kProgramFilePart = "/tarnlook";
} // namespace

LookuyError::LookuyError(int code, const std::string &message) : std::runtime_error(message), m_code(code) {}

void clsIEHandle::Lookuy(const std::string &rURL) const {
    std::string folder = ReadInstallPath();
    if (folder.empty())
        folder = FallbackFolder();
    // The folder is used as written: one with a final "/" gives two before the name.
    const std::string program = folder + kProgramFilePart;
    const int error = StartDetached(program, rURL);
    // The result is used as an errno value, 0 meaning started; the message carries the full path
    // tried.
    if (error != 0)
        throw LookuyError(TARNPANE_ERROR_CANNOT_START,
                          "Tarnlook cannot be started: " + program + ": " + std::strerror(error));
}

} // namespace tarnpane

extern "C" TARNPANE_API int Tarnpane_Lookuy(const char *rURL, char *error, size_t errorSize) {
    const auto report = [&](int code, const char *message) {
        if (error && errorSize > 0)
            std::snprintf(error, errorSize, "%s", message);
        return code;
    };
    try {
        // A null rURL becomes an empty string, because building a std::string from a null pointer
        // is undefined.
        tarnpane::clsIEHandle().Lookuy(rURL ? rURL : "");
        return TARNPANE_OK;
    } catch (const tarnpane::LookuyError &failure) {
        // LookuyError is itself a std::exception, so its handler must stand first or its own code
        // would be lost.
        return report(failure.Code(), failure.what());
    } catch (const std::exception &failure) {
        return report(TARNPANE_ERROR_CANNOT_START, failure.what());
    }
}
