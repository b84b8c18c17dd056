#pragma once

// The hive files behind Hivelode, with the reason for every failure. The Hivelode
// methods reduce these results to the quiet outcomes their callers expect; the
// hivelode tool shows them.
//
// Where the files live: $HIVELODE_HOME/<ROOT>.reg for every root when HIVELODE_HOME is
// set; otherwise $XDG_CONFIG_HOME/hivelode/HKEY_CURRENT_USER.reg (~/.config when
// XDG_CONFIG_HOME is unset) for the current user and /etc/hivelode/<ROOT>.reg for the
// other roots.
//
// Reads take the file as it is: writes replace it whole by renaming a finished
// temporary file over it, so a reader always sees one complete version. Every write
// holds an advisory lock (<ROOT>.reg.lock beside the hive) while it re-reads the file,
// changes it and renames, so concurrent writers from any process lose nothing. A file
// that cannot be parsed is never written over.

#include "registry/Hivelode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hivelode {

enum class StoreError {
    None,
    UnknownRoot,  // not one of the predefined roots
    NoFolder,     // no place for the current user's hive (no home folder)
    BadName,      // a key or value name the store cannot hold
    AccessDenied, // the user may not read, or for a write may not write, the hive
    CantRead,     // reading the hive failed
    Corrupt,      // the hive cannot be parsed (or is too large); line says where
    KeyMissing,
    ValueMissing,
    WrongType, // the value is neither text nor a 32-bit number
    CantWrite, // writing the new hive failed; the old one is left as it was
};

struct StoreResult {
    StoreError error = StoreError::None;
    std::string message; // for people, empty when done
    int line = 0;        // Corrupt: the 1-based line at fault, 0 when not one line

    bool Ok() const { return error == StoreError::None; }
};

// A value as stored: its registry type number and its bytes.
struct StoredValue {
    std::uint32_t type = 0;
    std::string data;
};

// "HKEY_CURRENT_USER"...; nullptr for a number that is no root.
HIVELODE_API const char *RootName(hKey root);
// A root's full name or its short form (HKCR, HKCU, HKLM, HKU, HKCC), any letter case.
HIVELODE_API std::optional<hKey> RootFromName(std::string_view name);
// The hive file of a root; empty when there is none.
HIVELODE_API std::string HivePath(hKey root);

// Opens a key the way the registry would: for reading, or for all access (which needs
// a hive the user may write).
enum class Access { Read, All };
HIVELODE_API StoreResult OpenKey(hKey root, std::string_view key, Access access);

HIVELODE_API StoreResult ReadValue(hKey root, std::string_view key, std::string_view name,
                                   StoredValue &value);
HIVELODE_API StoreResult CreateKey(hKey root, std::string_view key);
// Writes into an existing key only.
HIVELODE_API StoreResult WriteValue(hKey root, std::string_view key, std::string_view name,
                                    const StoredValue &value);
HIVELODE_API StoreResult DeleteValue(hKey root, std::string_view key, std::string_view name);
// Deletes a key below the root with everything under it; the root itself is refused.
HIVELODE_API StoreResult DeleteKey(hKey root, std::string_view key);
// The .reg text of a key and everything under it; an empty key path gives the whole
// hive, exactly as its file holds it.
HIVELODE_API StoreResult Export(hKey root, std::string_view key, std::string &text);

// The typed reads and writes of the Hivelode methods, with their reasons.
// ReadTypedValue: a REG_SZ value gives a String without its last byte (Empty when it
// has no bytes), a four-byte REG_DWORD a Long; other types give WrongType.
HIVELODE_API StoreResult ReadTypedValue(hKey root, std::string_view key, std::string_view name,
                                        Variant &value);
// WriteTypedValue opens the key for all access first; only then is the value converted,
// which may throw ConversionError. A type other than REG_SZ or REG_DWORD writes nothing.
HIVELODE_API StoreResult WriteTypedValue(hKey root, std::string_view key, std::string_view name,
                                         const Variant &value, RegDataType type);

// Many changes of one root written as one: the hive is read once under the write lock,
// the changes are made in the order they were added, and the file is replaced once, so
// another writer sees all of them or none and cannot come between them. All or nothing:
// when one change fails (a write below a missing key, a bad name), nothing is written
// and the result tells which change failed.
class HIVELODE_API HiveBatch {
public:
    explicit HiveBatch(hKey root) : m_root(root) {}

    // Creates the key with every missing level.
    HiveBatch &CreateKey(std::string_view key);
    // Writes into an existing key (or one created earlier in the batch).
    HiveBatch &WriteValue(std::string_view key, std::string_view name, StoredValue value);
    // As WriteTypedValue: the value is converted here, so ConversionError is thrown
    // before anything is written; a type other than REG_SZ or REG_DWORD adds nothing.
    HiveBatch &WriteTypedValue(std::string_view key, std::string_view name, const Variant &value,
                               RegDataType type);
    // Deletes the value when the key holds it; a missing value is no failure.
    HiveBatch &DeleteValue(std::string_view key, std::string_view name);

    std::size_t Size() const { return m_changes.size(); }
    // Makes every change in one write. A batch that changes nothing writes nothing.
    StoreResult Commit() const;

private:
    enum class Kind { CreateKey, WriteValue, DeleteValue };
    struct Change {
        Kind kind;
        std::string key;
        std::string name;
        StoredValue value;
    };
    hKey m_root;
    std::vector<Change> m_changes;
};

// The conversions of WriteTypedValue and ReadTypedValue on their own.
// nullopt for a type that is not written; throws ConversionError.
HIVELODE_API std::optional<StoredValue> EncodeTypedValue(const Variant &value, RegDataType type);
// nullopt for a type that is not read.
HIVELODE_API std::optional<Variant> DecodeTypedValue(const StoredValue &value);

} // namespace hivelode
