#pragma once

/*
 * A hive in memory and its text in the .reg format (REGEDIT4):
 *
 *   REGEDIT4
 *
 *   [HKEY_CURRENT_USER\Software\Tarnlook]
 *   "NoExt"="1"
 *   @="the key's default value"
 *   "Count"=dword:0000002a
 *   "Odd"=hex(1):61,00,62,00
 *   "Raw"=hex:01,02,\
 *     03
 *
 * A quoted text is stored with one NUL after it; inside the quotes a backslash and a
 * quote are written \\ and \". Any other text (no final NUL, a NUL inside, a line
 * break) and every other type are written as bytes: hex: for raw bytes, hex(n): with
 * the type number n in hexadecimal. A line ending in a backslash continues a byte list
 * on the next line. Lines starting with ';' are comments. Every key has its own
 * section, so empty keys survive; the root's section appears only when it has values.
 *
 * Keys nest at most kMaxKeyDepth levels below the root, as in the registry this models;
 * a deeper key is refused when a file is read and when a key is created. Freeing and
 * writing a tree walk it without recursion all the same.
 */

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hivelode::detail {

// ASCII lower case: key and value names match without regard to letter case.
std::string Fold(std::string_view name);

// The deepest key below a root: its path has at most this many levels.
inline constexpr std::size_t kMaxKeyDepth = 512;

struct HiveValue {
    std::string name;
    std::uint32_t type = 0;
    std::string data;
};

struct HiveKey {
    std::string name;                                         // as first created
    std::map<std::string, std::unique_ptr<HiveKey>> children; // by folded name

    HiveKey() = default;
    HiveKey(const HiveKey &) = delete;
    HiveKey &operator=(const HiveKey &) = delete;
    // Frees the subtree one key at a time, so no depth can exhaust the stack.
    ~HiveKey();

    HiveKey *Child(std::string_view childName) const;
    HiveKey &EnsureChild(std::string_view childName);

    const std::vector<HiveValue> &Values() const { return m_values; } // in the order first written
    HiveValue *FindValue(std::string_view valueName);
    // Sets a value; one that exists keeps its place and name. True when anything changed.
    bool SetValue(std::string_view valueName, std::uint32_t type, std::string data);
    bool RemoveValue(std::string_view valueName);

private:
    std::vector<HiveValue> m_values;
    std::unordered_map<std::string, std::size_t> m_index; // folded name -> position in m_values
};

// Splits a key path at its backslashes. An empty path is the root itself (no parts);
// an empty level or a name with a NUL or line break is refused. The depth is the
// caller's to check (KeyPathTooDeep).
bool SplitKeyPath(std::string_view path, std::vector<std::string> &parts);
// Whether a key path below a root has more than kMaxKeyDepth levels.
bool KeyPathTooDeep(std::string_view path);
// A value name may hold anything but a NUL or a line break.
bool IsValidValueName(std::string_view name);

struct ParseError {
    int line = 0;
    std::string reason;
};

// Parses the text of the hive of the root named rootName into root (which must be
// empty). An empty text is an empty hive.
bool ParseRegText(std::string_view text, std::string_view rootName, HiveKey &root, ParseError &error);

// The .reg text of key, whose full path (root name first) is path, into text. With
// wholeHive the key is the root: its section appears only when it has values. The
// size is watched while the text grows: false, with text cleared, as soon as it is
// certain to exceed maxBytes.
bool WriteRegText(const HiveKey &key, const std::string &path, bool wholeHive, std::size_t maxBytes,
                  std::string &text);

} // namespace hivelode::detail
