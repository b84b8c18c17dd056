/*
 * Turns the text of a hive file into a tree of HiveKey nodes and such a tree back into text.
 * ParseRegText splits the text into trimmed lines, walks to the key of each [path] line, creating
 * missing levels, and hands value lines to ParseValueLine, which may consume further lines for a
 * continued byte list. WriteRegText walks the tree and gives up when a section would pass the size
 * limit. HiveKey keeps children by folded name, and values in order of insertion with an index by
 * folded name. Parsing stops at the first error and leaves in the tree what was read before it.
 */
#include "registry/RegFile.h"

#include <algorithm>

namespace hivelode::detail {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kNewline = "\r\n";
constexpr std::size_t kWrapColumn = 76; // byte lists wrap before 80 columns, as regedit's do

// Carriage return counts as blank, so trimming a line also removes the CR of a CRLF ending and
// both line endings read alike.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 1 to 8 hexadecimal digits and nothing else.
bool ParseHex32(std::string_view digits, std::uint32_t &value) {
    // The limit of 8 digits keeps the shifts below within 32 bits. Leading zeros count, so nine
    // digits fail even when the number would fit.
    if (digits.empty() || digits.size() > 8)
        return false;
    value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        value = value << 4 | std::uint32_t(d);
    }
    return true;
}

// Only s is folded, so prefix must be given in lower case.
bool StartsWithFolded(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && Fold(s.substr(0, prefix.size())) == prefix;
}

// text is a view into the parsed text, which must outlive the lines.
struct Line {
    std::string_view text; // without the line break, trimmed
    int number = 0;
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        lines.push_back({Trim(raw), ++number});
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A quoted text starting at s[pos]; pos ends after the closing quote.
bool ParseQuoted(std::string_view s, std::size_t &pos, std::string &out, std::string &reason) {
    ++pos; // the opening quote
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            // Only a backslash or a quote may be escaped, the two characters that Escape writes
            // with a backslash. Any other pair is an error, since dropping the backslash would
            // silently change a path such as C:\temp.
            if (pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) {
                out += s[pos + 1];
                pos += 2;
                continue;
            }
            if (pos + 1 < s.size()) {
                reason = std::string("unknown escape \\") + s[pos + 1] +
                         " in a quoted text (write \\\\ for a backslash)";
                return false;
            }
            break;
        }
        out += c;
        ++pos;
    }
    reason = "a quoted text is not closed";
    return false;
}

// The byte list after "hex:" or "hex(n):", continued over lines that end in a
// backslash. index is the value's line and ends at the last line of the list.
bool ParseByteList(std::string_view first, const std::vector<Line> &lines, std::size_t &index,
                   std::string &data, ParseError &error) {
    std::string_view segment = first;
    for (;;) {
        segment = Trim(segment);
        const bool continued = !segment.empty() && segment.back() == '\\';
        if (continued)
            segment.remove_suffix(1);
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = segment.find(',', start);
            const std::string_view token = Trim(segment.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            const bool last = comma == std::string_view::npos;
            if (token.empty()) {
                // Allowed only as nothing at all, or after the comma that precedes a
                // continuation.
                const bool emptyList = last && start == 0 && (continued || data.empty());
                const bool beforeContinuation = last && continued;
                if (!emptyList && !beforeContinuation) {
                    error = {lines[index].number, "a byte is missing between commas"};
                    return false;
                }
            } else {
                if (token.size() > 2 || HexDigit(token[0]) < 0 ||
                    (token.size() == 2 && HexDigit(token[1]) < 0)) {
                    error = {lines[index].number,
                             "\"" + std::string(token) + "\" is not a byte in hexadecimal"};
                    return false;
                }
                int byte = HexDigit(token[0]);
                if (token.size() == 2)
                    byte = byte * 16 + HexDigit(token[1]);
                data += char(byte);
            }
            if (last)
                break;
            start = comma + 1;
        }
        if (!continued)
            return true;
        if (index + 1 >= lines.size()) {
            error = {lines[index].number, "the byte list continues past the end of the file"};
            return false;
        }
        // Moving the caller's index keeps ParseRegText from reading the continuation lines again
        // as lines of their own.
        segment = lines[++index].text;
    }
}

// Reads a name, an equals sign and data, and stores the value in key only after the data has
// parsed in full. The line must not be empty, which the caller ensures by testing its first
// character.
bool ParseValueLine(const std::vector<Line> &lines, std::size_t &index, HiveKey &key, ParseError &error) {
    const std::string_view t = lines[index].text;
    const int number = lines[index].number;
    HiveValue value;
    std::size_t pos = 0;
    std::string reason;
    // @ stands for the value with the empty name; a quoted empty name reaches the same value.
    if (t[0] == '@') {
        pos = 1;
    } else if (!ParseQuoted(t, pos, value.name, reason)) {
        error = {number, reason};
        return false;
    }
    while (pos < t.size() && IsBlank(t[pos]))
        ++pos;
    if (pos >= t.size() || t[pos] != '=') {
        error = {number, "the value name is not followed by ="};
        return false;
    }
    ++pos;
    while (pos < t.size() && IsBlank(t[pos]))
        ++pos;
    const std::string_view data = t.substr(pos);

    if (!data.empty() && data[0] == '"') {
        std::size_t end = 0;
        if (!ParseQuoted(data, end, value.data, reason)) {
            error = {number, reason};
            return false;
        }
        if (end != data.size()) {
            error = {number, "there is more on the line after the closing quote"};
            return false;
        }
        value.type = 1;
        // The stored data of a text ends in one NUL that the quoted form leaves out: "ab" becomes
        // 3 bytes. FitsQuotedText relies on this when writing.
        value.data += '\0';
    } else if (StartsWithFolded(data, "dword:")) {
        std::uint32_t number32 = 0;
        if (!ParseHex32(Trim(data.substr(6)), number32)) {
            error = {number, "dword: must be followed by 1 to 8 hexadecimal digits"};
            return false;
        }
        value.type = 4;
        // Least significant byte first: dword:00000102 is stored as 02 01 00 00. WriteValue puts
        // the number together again from the last byte to the first.
        for (int i = 0; i < 4; ++i)
            value.data += char((number32 >> (8 * i)) & 0xFF);
    } else if (StartsWithFolded(data, "hex:")) {
        value.type = 3;
        if (!ParseByteList(data.substr(4), lines, index, value.data, error))
            return false;
    } else if (StartsWithFolded(data, "hex(")) {
        // The type number is hexadecimal, so hex(10): means type 16.
        const std::size_t close = data.find("):");
        if (close == std::string_view::npos || !ParseHex32(data.substr(4, close - 4), value.type)) {
            error = {number, "hex( must be followed by a type number in hexadecimal and ):"};
            return false;
        }
        if (!ParseByteList(data.substr(close + 2), lines, index, value.data, error))
            return false;
    } else if (data == "-") {
        error = {number, "a hive file cannot delete a value"};
        return false;
    } else {
        error = {number, "the data is neither a quoted text, dword: nor hex:"};
        return false;
    }

    // A repeated name replaces the earlier value, so the last line in the file wins.
    key.SetValue(value.name, value.type, std::move(value.data));
    return true;
}

std::string Escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// A text that a quoted string holds exactly: one NUL at the end and none before it,
// and no line break.
bool FitsQuotedText(const HiveValue &value) {
    const std::string &d = value.data;
    // The search finds the first NUL, CR or LF; when that is the last byte, nothing before it can
    // break the line or end the text early. Data without a closing NUL, or with two, goes out as
    // hex(1): instead.
    return value.type == 1 && !d.empty() && d.back() == '\0' &&
           d.find_first_of(std::string_view("\0\r\n", 3)) == d.size() - 1;
}

// Pads with zeros up to width but never cuts: 5 with width 8 gives 00000005, and 0 with width 1
// gives 0 because the loop runs at least once.
void AppendHex(std::string &out, std::uint32_t value, int width) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (int(digits.size()) < width)
        digits.insert(0, std::size_t(width) - digits.size(), '0');
    out += digits;
}

// Appends a value's line. false, with nothing certain yet, when the line alone would
// take out past maxBytes: a text takes at least its own length, a byte list three
// characters a byte.
bool WriteValue(std::string &out, const HiveValue &value, std::size_t maxBytes) {
    const std::size_t leastBytes =
        value.name.size() + (FitsQuotedText(value) ? value.data.size() : 3 * value.data.size());
    // Subtracting on the right keeps the comparison from wrapping, because leastBytes is known to
    // be at most maxBytes by then.
    if (leastBytes > maxBytes || out.size() > maxBytes - leastBytes)
        return false;
    const std::size_t lineStart = out.size();
    if (value.name.empty())
        out += '@';
    else
        out.append("\"").append(Escape(value.name)).append("\"");
    out += '=';
    if (FitsQuotedText(value)) {
        out.append("\"")
            .append(Escape(std::string_view(value.data).substr(0, value.data.size() - 1)))
            .append("\"");
    } else if (value.type == 4 && value.data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = number << 8 | std::uint8_t(value.data[std::size_t(i)]);
        out += "dword:";
        AppendHex(out, number, 8);
    } else {
        if (value.type == 3) {
            out += "hex:";
        } else {
            out += "hex(";
            AppendHex(out, value.type, 1);
            out += "):";
        }
        std::size_t column = out.size() - lineStart;
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            AppendHex(out, std::uint8_t(value.data[i]), 2);
            column += 2;
            if (i + 1 < value.data.size()) {
                out += ',';
                ++column;
                // The comma goes before the break, where the parser allows it. With 2 columns of
                // indent and 3 per byte, a continuation line passes 76 at its 25th byte (2 + 75 =
                // 77), and the backslash makes it 78 wide.
                if (column > kWrapColumn) {
                    out.append("\\").append(kNewline).append("  ");
                    column = 2;
                }
            }
        }
    }
    out += kNewline;
    // false here leaves the finished line in out, so the caller must drop the text.
    return out.size() <= maxBytes;
}

// One key's section: its [path] line (unless it is a root without values) and values.
bool WriteSection(std::string &out, const HiveKey &key, const std::string &path, bool withHeader,
                  std::size_t maxBytes) {
    if (!withHeader && key.Values().empty())
        return true;
    if (out.size() + path.size() + 2 * kNewline.size() + 2 > maxBytes)
        return false;
    out.append("[").append(path).append("]").append(kNewline);
    for (const HiveValue &value : key.Values())
        if (!WriteValue(out, value, maxBytes))
            return false;
    out += kNewline;
    return out.size() <= maxBytes;
}

} // namespace

// A default destructor would recurse once per level of the tree and use stack in step with its
// depth.
HiveKey::~HiveKey() {
    // Detach every grandchild before its parent goes, so each destructor that runs
    // here finds no children left and never recurses.
    std::vector<std::unique_ptr<HiveKey>> pending;
    for (auto &[folded, child] : children)
        pending.push_back(std::move(child));
    children.clear();
    while (!pending.empty()) {
        std::unique_ptr<HiveKey> key = std::move(pending.back());
        pending.pop_back();
        for (auto &[folded, child] : key->children)
            pending.push_back(std::move(child));
        key->children.clear();
    }
}

// Only ASCII A to Z change; the bytes of other UTF-8 letters pass through, whatever the locale.
// Keys and values are looked up by this form.
std::string Fold(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return folded;
}

HiveKey *HiveKey::Child(std::string_view childName) const {
    const auto it = children.find(Fold(childName));
    return it == children.end() ? nullptr : it->second.get();
}

// An existing child keeps the spelling it was first created with; childName is stored only for a
// new one.
HiveKey &HiveKey::EnsureChild(std::string_view childName) {
    std::unique_ptr<HiveKey> &slot = children[Fold(childName)];
    if (!slot) {
        slot = std::make_unique<HiveKey>();
        slot->name = std::string(childName);
    }
    return *slot;
}

HiveValue *HiveKey::FindValue(std::string_view valueName) {
    const auto it = m_index.find(Fold(valueName));
    return it == m_index.end() ? nullptr : &m_values[it->second];
}

// Returns whether anything changed, so setting equal type and data gives false. A replaced value
// keeps its position and the spelling of its name; a new one goes to the end.
bool HiveKey::SetValue(std::string_view valueName, std::uint32_t type, std::string data) {
    if (HiveValue *existing = FindValue(valueName)) {
        if (existing->type == type && existing->data == data)
            return false;
        existing->type = type;
        existing->data = std::move(data);
        return true;
    }
    m_index.emplace(Fold(valueName), m_values.size());
    m_values.push_back({std::string(valueName), type, std::move(data)});
    return true;
}

bool HiveKey::RemoveValue(std::string_view valueName) {
    const auto it = m_index.find(Fold(valueName));
    if (it == m_index.end())
        return false;
    const std::size_t position = it->second;
    m_index.erase(it);
    m_values.erase(m_values.begin() + std::ptrdiff_t(position));
    // Positions behind the removed value drop by one to match the shortened list: after removing
    // position 1, the index entry for 2 must say 1, or lookups would return the wrong value.
    for (auto &[folded, index] : m_index)
        if (index > position)
            --index;
    return true;
}

// An empty path is the root and gives no parts. Otherwise each level needs a name, so a leading,
// trailing or doubled backslash fails. On failure parts may hold the levels before the bad one.
bool SplitKeyPath(std::string_view path, std::vector<std::string> &parts) {
    parts.clear();
    if (path.empty())
        return true;
    for (;;) {
        const std::size_t slash = path.find('\\');
        const std::string_view part = path.substr(0, slash);
        // NUL, CR and LF are refused; a name is written unescaped inside a [path] line, which a
        // line break would split.
        if (part.empty() || part.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos)
            return false;
        parts.emplace_back(part);
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

// n backslashes make n + 1 levels, so the path is too deep from kMaxKeyDepth backslashes on.
// Counting needs no split and can run before any key is created.
bool KeyPathTooDeep(std::string_view path) {
    return !path.empty() && std::size_t(std::count(path.begin(), path.end(), '\\')) >= kMaxKeyDepth;
}

bool IsValidValueName(std::string_view name) {
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

bool ParseRegText(std::string_view text, std::string_view rootName, HiveKey &root, ParseError &error) {
    const std::vector<Line> lines = SplitLines(text);
    std::size_t index = 0;
    while (index < lines.size() && lines[index].text.empty())
        ++index;
    // Text with only blank lines is a valid hive without keys, and root stays as it was.
    if (index == lines.size())
        return true;
    if (lines[index].text != kHeader) {
        error = {lines[index].number, "the file does not start with REGEDIT4"};
        return false;
    }

    const std::string rootFolded = Fold(rootName);
    HiveKey *current = nullptr;
    for (++index; index < lines.size(); ++index) {
        const std::string_view t = lines[index].text;
        const int number = lines[index].number;
        if (t.empty() || t[0] == ';')
            continue;
        if (t[0] == '[') {
            if (t.size() < 2 || t.back() != ']') {
                error = {number, "a key line does not end with ]"};
                return false;
            }
            const std::string_view inner = t.substr(1, t.size() - 2);
            if (!inner.empty() && inner[0] == '-') {
                error = {number, "a hive file cannot delete a key"};
                return false;
            }
            const std::size_t slash = inner.find('\\');
            if (Fold(inner.substr(0, slash)) != rootFolded) {
                error = {number, "the key is not under " + std::string(rootName)};
                return false;
            }
            if (slash != std::string_view::npos && KeyPathTooDeep(inner.substr(slash + 1))) {
                error = {number, "the key is nested deeper than " + std::to_string(kMaxKeyDepth) +
                                     " levels below the root"};
                return false;
            }
            std::vector<std::string> parts;
            // parts.empty() catches a root name followed by a lone backslash: the path after it is
            // empty, which SplitKeyPath accepts.
            if (slash != std::string_view::npos &&
                (!SplitKeyPath(inner.substr(slash + 1), parts) || parts.empty())) {
                error = {number, "the key path has an empty level"};
                return false;
            }
            // Each key line starts again from the root. A key named twice is not an error:
            // EnsureChild finds the existing one and the values are merged.
            current = &root;
            for (const std::string &part : parts)
                current = &current->EnsureChild(part);
            continue;
        }
        if (t[0] == '"' || t[0] == '@') {
            if (!current) {
                error = {number, "a value comes before any [key] line"};
                return false;
            }
            if (!ParseValueLine(lines, index, *current, error))
                return false;
            continue;
        }
        error = {number, "the line is neither a [key], a value nor a ; comment"};
        return false;
    }
    return true;
}

// path is the name written for key itself. wholeHive leaves out the top key's section when it has
// no values; a single exported key gets its [path] line even when it is empty.
bool WriteRegText(const HiveKey &key, const std::string &path, bool wholeHive, std::size_t maxBytes,
                  std::string &text) {
    text.assign(kHeader).append(kNewline).append(kNewline);
    // A walk in file order (each key, then its children by folded name) with the path
    // of the current key kept in one string.
    struct Frame {
        const HiveKey *key;
        std::map<std::string, std::unique_ptr<HiveKey>>::const_iterator next;
        std::size_t pathSize; // of the parent's path, to restore on leaving
    };
    std::string currentPath = path;
    std::vector<Frame> stack;
    bool fits = WriteSection(text, key, currentPath, !wholeHive, maxBytes);
    stack.push_back({&key, key.children.begin(), currentPath.size()});
    while (fits && !stack.empty()) {
        Frame &top = stack.back();
        if (top.next == top.key->children.end()) {
            // Cuts the path back to the parent's for the next sibling: leaving HKEY_CURRENT_USER\A
            // resizes it to the 17 characters of HKEY_CURRENT_USER.
            currentPath.resize(top.pathSize);
            stack.pop_back();
            continue;
        }
        const HiveKey &child = *top.next->second;
        // Must come before the push_back below, which may move the frames and leave top dangling.
        ++top.next;
        const std::size_t parentSize = currentPath.size();
        currentPath.append("\\").append(child.name);
        fits = WriteSection(text, child, currentPath, true, maxBytes);
        stack.push_back({&child, child.children.begin(), parentSize});
    }
    // The swap gives back the memory of the partial text, which clear() would normally keep
    // allocated.
    if (!fits)
        std::string().swap(text);
    return fits;
}

} // namespace hivelode::detail
