/*
 * Carries calls from C into the global Registry object and turns its C++ results into plain
 * structs, return codes and malloc'd text. Each entry point that reaches the registry tests its
 * pointers first, casts the raw numbers to the library's enums and makes one Registry call inside
 * a try block. FromC converts values on the way in; Hivelode_QueryValue fills a HivelodeVariant on
 * the way out, and its text belongs to the caller until Hivelode_VariantClear.
 */
#include "registry/HivelodeC.h"

#include "registry/Hivelode.h"

#include <cstdlib>
#include <cstring>

using hivelode::hKey;
using hivelode::RegDataType;
using hivelode::Registry;
using hivelode::Variant;

// No exception may cross into C: every function catches all.

namespace {

// A null pointer or an unknown type becomes Empty rather than an error, and a string with a null
// text becomes a text of length zero. The length comes from text_length, so NULs inside the text
// survive.
Variant FromC(const HivelodeVariant *value) {
    if (!value)
        return Variant();
    switch (value->type) {
    case HIVELODE_VT_LONG:
        return Variant(std::int32_t(value->long_value));
    case HIVELODE_VT_DOUBLE:
        return Variant(value->double_value);
    case HIVELODE_VT_BOOLEAN:
        // The comparison yields a real bool, which selects Variant's Boolean constructor; passing
        // long_value itself would make a Long.
        return Variant(value->long_value != 0);
    case HIVELODE_VT_STRING:
        return value->text ? Variant(std::string(value->text, value->text_length)) : Variant(std::string());
    default:
        return Variant();
    }
}

// Overwrites the struct without freeing its text, so a text still owned must be released first.
void MakeEmpty(HivelodeVariant *value) {
    *value = HivelodeVariant{HIVELODE_VT_EMPTY, 0, 0.0, nullptr, 0};
}

} // namespace

extern "C" {

HIVELODE_API void Hivelode_CreateNewKey(uint32_t lPredefinedKey, const char *sNewKeyName) {
    if (!sNewKeyName)
        return;
    try {
        Registry.CreateNewKey(hKey(lPredefinedKey), sNewKeyName);
    } catch (...) {
    }
}

HIVELODE_API void Hivelode_QueryValue(uint32_t lPredefinedKey, const char *sKeyName, const char *sValueName,
                                      HivelodeVariant *result) {
    if (!result)
        return;
    MakeEmpty(result);
    if (!sKeyName || !sValueName)
        return;
    try {
        const Variant value = Registry.QueryValue(hKey(lPredefinedKey), sKeyName, sValueName);
        if (value.IsLong()) {
            result->type = HIVELODE_VT_LONG;
            result->long_value = value.Long();
        } else if (value.IsString()) {
            const std::string &text = value.String();
            // One extra byte holds the closing NUL that text_length does not count: "abc" takes 4
            // bytes and reports 3. malloc pairs with the free in Hivelode_VariantClear.
            char *copy = static_cast<char *>(std::malloc(text.size() + 1));
            if (!copy)
                return;
            std::memcpy(copy, text.data(), text.size());
            copy[text.size()] = '\0';
            result->type = HIVELODE_VT_STRING;
            result->text = copy;
            result->text_length = text.size();
        }
    } catch (...) {
        MakeEmpty(result);
    }
}

HIVELODE_API int32_t Hivelode_SetKeyValue(uint32_t lPredefinedKey, const char *sKeyName,
                                          const char *sValueName, const HivelodeVariant *vValueSetting,
                                          int32_t lValueType) {
    if (!sKeyName || !sValueName)
        return 0;
    try {
        Registry.SetKeyValue(hKey(lPredefinedKey), sKeyName, sValueName, FromC(vValueSetting),
                             RegDataType(lValueType));
    } catch (const hivelode::ConversionError &error) {
        return error.Number();
    } catch (...) {
    }
    return 0;
}

HIVELODE_API int32_t Hivelode_DeleteKey(uint32_t lPredefinedKey, const char *sKeyName) {
    if (!sKeyName)
        return 0;
    try {
        return Registry.DeleteKey(hKey(lPredefinedKey), sKeyName) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

HIVELODE_API void Hivelode_DeleteKeyValue(uint32_t lPredefinedKey, const char *sKeyName,
                                          const char *sValueName) {
    if (!sKeyName || !sValueName)
        return;
    try {
        Registry.DeleteKeyValue(hKey(lPredefinedKey), sKeyName, sValueName);
    } catch (...) {
    }
}

HIVELODE_API void Hivelode_VariantClear(HivelodeVariant *variant) {
    if (!variant)
        return;
    std::free(variant->text);
    MakeEmpty(variant);
}

} // extern "C"
