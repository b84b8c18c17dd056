#pragma once

// Tarnpane: hands the address of a web page to Tarnlook.
//
// clsIEHandle::Lookuy finds Tarnlook's folder (the "InstallPath" value under
// HKEY_LOCAL_MACHINE "Software\Tarnlook", read anew on every call through the Hivelode
// library beside this one, else the installed program folder) and starts "tarnlook"
// from that folder with the address as its single argument. The object holds nothing.

#include <stdexcept>
#include <string>

#define TARNPANE_API __attribute__((visibility("default")))

namespace tarnpane {

// Why a lookup could not be handed over. Code() is one of the TARNPANE_ERROR_ values
// of TarnpaneC.h.
class TARNPANE_API LookuyError : public std::runtime_error {
public:
    LookuyError(int code, const std::string &message);
    int Code() const { return m_code; }

private:
    int m_code;
};

class TARNPANE_API clsIEHandle {
public:
    // Starts Tarnlook on rURL and returns at once; rURL reaches the program unchanged
    // as its one argument. Throws LookuyError when Hivelode cannot be loaded or the
    // program cannot be started.
    void Lookuy(const std::string &rURL) const;

    // The folder used when the registry names none, fixed when the library was built.
    static std::string FallbackFolder();
};

} // namespace tarnpane
