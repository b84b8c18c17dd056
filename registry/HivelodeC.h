/*
 * Hivelode's plain C interface, for programs that load libhivelode.so with dlopen and
 * find these functions with dlsym. The functions behave as the Hivelode methods of the
 * same names; names are NUL-terminated byte strings, and a NULL name does nothing.
 */
#ifndef HIVELODE_C_H
#define HIVELODE_C_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Root keys (lPredefinedKey). */
#define HIVELODE_HKEY_CLASSES_ROOT 0x80000000u
#define HIVELODE_HKEY_CURRENT_USER 0x80000001u
#define HIVELODE_HKEY_LOCAL_MACHINE 0x80000002u
#define HIVELODE_HKEY_USERS 0x80000003u
#define HIVELODE_HKEY_CURRENT_CONFIG 0x80000005u
#define HIVELODE_HKEY_DYN_DATA 0x80000006u

/* Value types (lValueType). */
#define HIVELODE_REG_SZ 1
#define HIVELODE_REG_DWORD 4

/* The conversion errors Hivelode_SetKeyValue reports. */
#define HIVELODE_TYPE_MISMATCH 13
#define HIVELODE_OVERFLOW 6

/* What a HivelodeVariant holds (the usual VarType codes). */
#define HIVELODE_VT_EMPTY 0
#define HIVELODE_VT_LONG 3
#define HIVELODE_VT_DOUBLE 5
#define HIVELODE_VT_STRING 8
#define HIVELODE_VT_BOOLEAN 11

typedef struct HivelodeVariant {
    int32_t type;        /* one of HIVELODE_VT_... */
    int32_t long_value;  /* HIVELODE_VT_LONG; HIVELODE_VT_BOOLEAN: 0 False, other True */
    double double_value; /* HIVELODE_VT_DOUBLE */
    char *text;          /* HIVELODE_VT_STRING: text_length bytes (NULs allowed), then a NUL */
    size_t text_length;
} HivelodeVariant;

void Hivelode_CreateNewKey(uint32_t lPredefinedKey, const char *sNewKeyName);

/* Fills *result; a String result is allocated by the library: release it with
 * Hivelode_VariantClear. */
void Hivelode_QueryValue(uint32_t lPredefinedKey, const char *sKeyName, const char *sValueName,
                         HivelodeVariant *result);

/* 0 when the call ended normally (a failure of the store writes nothing and still
 * gives 0), HIVELODE_TYPE_MISMATCH or HIVELODE_OVERFLOW for the conversion error. */
int32_t Hivelode_SetKeyValue(uint32_t lPredefinedKey, const char *sKeyName, const char *sValueName,
                             const HivelodeVariant *vValueSetting, int32_t lValueType);

/* 1 (True) when a key was deleted, else 0. */
int32_t Hivelode_DeleteKey(uint32_t lPredefinedKey, const char *sKeyName);

/* The method's result is always Empty, so there is none here. */
void Hivelode_DeleteKeyValue(uint32_t lPredefinedKey, const char *sKeyName, const char *sValueName);

/* Frees what a result holds and makes it Empty. */
void Hivelode_VariantClear(HivelodeVariant *variant);

#ifdef __cplusplus
}
#endif

#endif
