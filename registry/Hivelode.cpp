/*
 * Turns variants into the bytes of stored registry values and back, and gives the Hivelode methods
 * their behaviour on top of the store functions. A write opens the key, encodes the variant and
 * hands the bytes to WriteValue; a read takes the bytes from ReadValue and decodes them. Store
 * failures travel as StoreResult up to the Hivelode methods, which drop the reason or reduce it to
 * a bool or an Empty variant. Conversion failures travel separately, as thrown ConversionError,
 * and only on the writing side. The code here keeps no state between calls.
 */
#include "registry/Hivelode.h"

#include "registry/HiveStore.h"

#include <charconv>
#include <cmath>
#include <new>

namespace hivelode {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A text read as a number: blanks around it, a sign, digits with an optional
// fraction and exponent ("42", " -2.5 ", "1e3"). Anything else is a type mismatch.
double ParseNumber(std::string_view text) {
    // The shape is checked by hand before from_chars sees the text, because from_chars would also
    // take words such as "inf" and "nan" and would refuse a leading plus.
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and blank
    // text are mismatches.
    std::size_t i = 0, digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    if (digits == 0)
        throw ConversionError(ConversionError::TypeMismatch);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are mismatches.
        const std::size_t exponentStart = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j == exponentStart)
            throw ConversionError(ConversionError::TypeMismatch);
        i = j;
    }
    if (i != text.size())
        throw ConversionError(ConversionError::TypeMismatch);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Reported for numbers too large and too small alike: only the large overflow,
        // the small ones are as good as zero.
        const std::size_t exponent = text.find_first_of("eE");
        // Reading one past the exponent mark stays inside the text, since the scan above has
        // already required a digit or a sign there.
        const bool negativeExponent = exponent != std::string_view::npos && text[exponent + 1] == '-';
        const std::string_view whole = text.substr(0, text.find_first_of(".eE"));
        const bool wholeNonZero = whole.find_first_not_of('0') != std::string_view::npos;
        // "1e400" overflows and "1e-400" gives 0. Without an exponent the whole part decides: a 1
        // followed by 400 zeros overflows, while "0." with 400 zeros before its first other digit
        // gives 0.
        if (!negativeExponent && (wholeNonZero || exponent != std::string_view::npos))
            throw ConversionError(ConversionError::Overflow);
        return 0;
    }
    if (error != std::errc() || end != text.data() + text.size())
        throw ConversionError(ConversionError::TypeMismatch);
    return negative ? -value : value;
}

// The nearest 32-bit integer, a half going to the even neighbour.
std::int32_t RoundToLong(double value) {
    if (!std::isfinite(value))
        throw ConversionError(ConversionError::Overflow);
    // Working from the floor keeps the fraction in 0 to 1 for negative numbers too: 2.5 stays 2,
    // 3.5 becomes 4, and -2.5 has floor -3, which is odd, so it becomes -2.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    // The range is tested after rounding and before the cast, which would be undefined outside it:
    // 2147483647.4 fits, 2147483647.5 rounds up and overflows.
    if (whole < -2147483648.0 || whole > 2147483647.0)
        throw ConversionError(ConversionError::Overflow);
    return std::int32_t(whole);
}

std::int32_t ToLong(const Variant &value) {
    switch (value.Type()) {
    case Variant::VarType::Empty:
        return 0;
    case Variant::VarType::Boolean:
        // True is -1, all bits set, so as a REG_DWORD it is stored as FF FF FF FF and reads back
        // as the Long -1.
        return value.Boolean() ? -1 : 0;
    case Variant::VarType::Long:
        return value.Long();
    case Variant::VarType::Double:
        return RoundToLong(value.Double());
    case Variant::VarType::String:
        return RoundToLong(ParseNumber(value.String()));
    }
    throw ConversionError(ConversionError::TypeMismatch);
}

// Up to 15 significant digits, in exponent form from 1E+15 and below 1E-4, with a
// decimal point whatever the locale.
std::string FormatDouble(double value) {
    // Catches negative zero as well, which would otherwise come out as "-0".
    if (value == 0)
        return "0";
    char text[64];
    // Fifteen digits hide binary rounding noise, so 0.1 + 0.2 gives "0.3". The buffer is far
    // larger than the longest such result, so the error code needs no test.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    std::string out(text, result.ptr);
    for (char &c : out)
        if (c == 'e')
            c = 'E';
    return out;
}

std::string ToText(const Variant &value) {
    switch (value.Type()) {
    case Variant::VarType::Empty:
        return {};
    case Variant::VarType::Boolean:
        return value.Boolean() ? "True" : "False";
    case Variant::VarType::Long:
        return std::to_string(value.Long());
    case Variant::VarType::Double:
        return FormatDouble(value.Double());
    case Variant::VarType::String:
        return value.String();
    }
    return {};
}

} // namespace

Variant::VarType Variant::Type() const {
    // The cases follow the order of the alternatives in m_value; reordering or inserting one there
    // must be matched here.
    switch (m_value.index()) {
    case 1:
        return VarType::Boolean;
    case 2:
        return VarType::Long;
    case 3:
        return VarType::Double;
    case 4:
        return VarType::String;
    default:
        return VarType::Empty;
    }
}

ConversionError::ConversionError(int number)
    : std::runtime_error(number == Overflow ? "Overflow" : "Type mismatch"), m_number(number) {}

std::optional<StoredValue> EncodeTypedValue(const Variant &value, RegDataType type) {
    if (type == RegDataType::REG_SZ) {
        StoredValue stored{1, ToText(value)};
        // The terminating zero is part of the stored data, and DecodeTypedValue takes one byte off
        // again. An Empty variant is therefore stored as one zero byte and reads back as an empty
        // String, not as Empty.
        stored.data += '\0';
        return stored;
    }
    if (type == RegDataType::REG_DWORD) {
        const std::uint32_t number = std::uint32_t(ToLong(value));
        StoredValue stored{4, std::string(4, '\0')};
        // Lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
        for (std::size_t i = 0; i < 4; ++i)
            stored.data[i] = char((number >> (8 * i)) & 0xFF);
        return stored;
    }
    return std::nullopt;
}

std::optional<Variant> DecodeTypedValue(const StoredValue &value) {
    // Each result is built in place: GCC 12 sees a moved-from std::variant as possibly
    // uninitialised under the sanitizers.
    std::optional<Variant> result;
    if (value.type == 1) {
        if (value.data.empty())
            result.emplace();
        else
            result.emplace(value.data.substr(0, value.data.size() - 1));
    } else if (value.type == 4) {
        if (value.data.size() != 4) {
            result.emplace(); // not a 32-bit number: the read fails
        } else {
            // Rebuilt from the highest byte down. The cast to an unsigned byte matters: where char
            // is signed, a byte such as FE would extend its sign over the bits already gathered.
            std::uint32_t number = 0;
            for (int i = 3; i >= 0; --i)
                number = number << 8 | std::uint8_t(value.data[std::size_t(i)]);
            result.emplace(std::int32_t(number));
        }
    }
    return result;
}

StoreResult ReadTypedValue(hKey root, std::string_view key, std::string_view name, Variant &value) {
    StoredValue stored;
    StoreResult result = ReadValue(root, key, name, stored);
    if (!result.Ok())
        return result;
    try {
        std::optional<Variant> decoded = DecodeTypedValue(stored);
        if (!decoded)
            return {StoreError::WrongType,
                    "the value \"" + std::string(name) + "\" is of type " + std::to_string(stored.type) +
                        ", neither text (1) nor a 32-bit number (4)",
                    0};
        // The caller's variant is assigned only here, so it keeps its old content on every failure
        // returned above.
        value = std::move(*decoded);
    } catch (const std::bad_alloc &) {
        return {StoreError::CantRead, "out of memory", 0};
    }
    return {};
}

StoreResult WriteTypedValue(hKey root, std::string_view key, std::string_view name, const Variant &value,
                            RegDataType type) {
    // Opening first lets a missing or unwritable key be reported before the conversion can throw.
    StoreResult opened = OpenKey(root, key, Access::All);
    if (!opened.Ok())
        return opened;
    const std::optional<StoredValue> stored = EncodeTypedValue(value, type);
    // A type that is not written still counts as success, but only once the key has opened.
    if (!stored)
        return {};
    return WriteValue(root, key, name, *stored);
}

void Hivelode::CreateNewKey(hKey lPredefinedKey, std::string_view sNewKeyName) const {
    CreateKey(lPredefinedKey, sNewKeyName);
}

Variant Hivelode::QueryValue(hKey lPredefinedKey, std::string_view sKeyName,
                             std::string_view sValueName) const {
    Variant value;
    if (!ReadTypedValue(lPredefinedKey, sKeyName, sValueName, value).Ok())
        return Variant();
    return value;
}

void Hivelode::SetKeyValue(hKey lPredefinedKey, std::string_view sKeyName, std::string_view sValueName,
                           const Variant &vValueSetting, RegDataType lValueType) const {
    // The store result is dropped, but a ConversionError still reaches the caller.
    WriteTypedValue(lPredefinedKey, sKeyName, sValueName, vValueSetting, lValueType);
}

bool Hivelode::DeleteKey(hKey lPredefinedKey, std::string_view sKeyName) const {
    // The qualifier is needed: inside the class the plain name finds this method and not the store
    // function.
    return hivelode::DeleteKey(lPredefinedKey, sKeyName).Ok();
}

Variant Hivelode::DeleteKeyValue(hKey lPredefinedKey, std::string_view sKeyName,
                                 std::string_view sValueName) const {
    DeleteValue(lPredefinedKey, sKeyName, sValueName);
    // Empty whether or not the value was deleted, so callers cannot tell the two apart.
    return Variant();
}

} // namespace hivelode
