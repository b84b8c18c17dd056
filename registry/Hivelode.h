#pragma once

// Hivelode: the registry through which the programs keep their settings.
//
// Each root key lives in a text hive file in the .reg format (REGEDIT4). Key paths are
// subkeys below a root with backslashes between levels ("Software\Tarnlook"); key and
// value names match without regard to ASCII letter case, as in the registry they model.
// Names and texts are byte strings: the programs pass UTF-8, and a text value keeps
// its exact bytes, NULs included.
//
// Callers use the global object hivelode::Registry; the class keeps no state, so any
// number of instances behave alike and may be used from any thread.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#define HIVELODE_API __attribute__((visibility("default")))

namespace hivelode {

// The predefined root keys. There is no root with the value 0x80000004.
enum class hKey : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
    HKEY_CURRENT_CONFIG = 0x80000005u,
    HKEY_DYN_DATA = 0x80000006u,
};

// The value types the library writes and reads; any other number writes nothing.
enum class RegDataType : std::int32_t {
    REG_SZ = 1,    // text
    REG_DWORD = 4, // 32-bit signed number
};

// A value handed to or returned by the library. QueryValue gives Empty, String or Long;
// SetKeyValue also takes Double and Boolean.
class HIVELODE_API Variant {
public:
    // The numbers are the usual VarType codes.
    enum class VarType { Empty = 0, Long = 3, Double = 5, String = 8, Boolean = 11 };

    Variant() = default;
    Variant(std::int32_t value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(std::string text) : m_value(std::move(text)) {}
    Variant(const char *text) : m_value(std::string(text)) {}
    // Only a real bool becomes a Boolean; a stray pointer must not.
    template <typename B, typename = std::enable_if_t<std::is_same_v<B, bool>>>
    Variant(B value) : m_value(value) {}

    VarType Type() const;
    bool IsEmpty() const { return m_value.index() == 0; }
    bool IsString() const { return std::holds_alternative<std::string>(m_value); }
    bool IsLong() const { return std::holds_alternative<std::int32_t>(m_value); }

    // The held value; std::bad_variant_access when the Variant holds another type.
    const std::string &String() const { return std::get<std::string>(m_value); }
    std::int32_t Long() const { return std::get<std::int32_t>(m_value); }
    double Double() const { return std::get<double>(m_value); }
    bool Boolean() const { return std::get<bool>(m_value); }

    bool operator==(const Variant &) const = default;

private:
    std::variant<std::monostate, bool, std::int32_t, double, std::string> m_value;
};

// The one error the library raises: a value that cannot become a 32-bit number.
class HIVELODE_API ConversionError : public std::runtime_error {
public:
    static constexpr int TypeMismatch = 13; // text that is not a number
    static constexpr int Overflow = 6;      // a number outside the 32-bit range

    explicit ConversionError(int number);
    int Number() const { return m_number; }

private:
    int m_number;
};

class HIVELODE_API Hivelode {
public:
    // The registry's usual error codes and two constants, the same on every read.
    static constexpr std::int16_t ERROR_NONE = 0;
    static constexpr std::int16_t ERROR_BADDB = 1;
    static constexpr std::int16_t ERROR_BADKEY = 2;
    static constexpr std::int16_t ERROR_CANTOPEN = 3;
    static constexpr std::int16_t ERROR_CANTREAD = 4;
    static constexpr std::int16_t ERROR_CANTWRITE = 5;
    static constexpr std::int16_t ERROR_OUTOFMEMORY = 6;
    static constexpr std::int16_t ERROR_ARENA_TRASHED = 7;
    static constexpr std::int16_t ERROR_ACCESS_DENIED = 8;
    static constexpr std::int16_t ERROR_INVALID_PARAMETERS = 87;
    static constexpr std::int16_t ERROR_NO_MORE_ITEMS = 259;
    static constexpr std::int16_t KEY_ALL_ACCESS = 0x3F;
    static constexpr std::int16_t REG_OPTION_NON_VOLATILE = 0;

    // Creates the key with every missing level; an existing key is left as it is.
    // Nothing is reported, and nothing happens where the user may not write.
    void CreateNewKey(hKey lPredefinedKey, std::string_view sNewKeyName) const;

    // The value as a String (the stored bytes without the terminating NUL) or a Long;
    // Empty when the key or value is missing, the value is of another type, or the
    // hive cannot be read. Opens the key for reading only.
    Variant QueryValue(hKey lPredefinedKey, std::string_view sKeyName, std::string_view sValueName) const;

    // Writes the value into an existing key; a missing key is not created and nothing
    // is stored. REG_SZ stores the value as text plus one NUL (a number in decimal, a
    // Boolean as True or False, Empty as ""); REG_DWORD stores a 32-bit number (a
    // fraction rounded half to even). Throws ConversionError when the value cannot be
    // a 32-bit number; any other type writes nothing.
    void SetKeyValue(hKey lPredefinedKey, std::string_view sKeyName, std::string_view sValueName,
                     const Variant &vValueSetting, RegDataType lValueType) const;

    // Deletes the key itself below the root, with its values and subkeys. True when a
    // key was deleted; a root itself is never deleted.
    bool DeleteKey(hKey lPredefinedKey, std::string_view sKeyName) const;

    // Deletes the value when it exists. The result is always Empty.
    Variant DeleteKeyValue(hKey lPredefinedKey, std::string_view sKeyName, std::string_view sValueName) const;
};

// The global object callers use without creating one.
inline constexpr Hivelode Registry{};

} // namespace hivelode
