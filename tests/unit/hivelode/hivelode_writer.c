/*
 * Loads libhivelode.so the way a C program would (dlopen, dlsym) and writes COUNT
 * values named PREFIX0, PREFIX1, ... into KEY of HKEY_CURRENT_USER, each holding its
 * own name, and after every tenth of them (and the last) the value "Shared" holding the
 * same text. The race tests run two of these at once.
 */
#include "registry/HivelodeC.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*CreateNewKeyFunction)(uint32_t, const char *);
typedef int32_t (*SetKeyValueFunction)(uint32_t, const char *, const char *, const HivelodeVariant *,
                                       int32_t);

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: hivelode_writer LIBRARY KEY PREFIX COUNT\n");
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    CreateNewKeyFunction createNewKey;
    SetKeyValueFunction setKeyValue;
    /* The POSIX way to turn dlsym's object pointer into a function pointer. */
    *(void **)&createNewKey = dlsym(library, "Hivelode_CreateNewKey");
    *(void **)&setKeyValue = dlsym(library, "Hivelode_SetKeyValue");
    if (!createNewKey || !setKeyValue) {
        fprintf(stderr, "libhivelode.so lacks its C functions\n");
        return 1;
    }

    const char *key = argv[2];
    const long count = strtol(argv[4], NULL, 10);
    createNewKey(HIVELODE_HKEY_CURRENT_USER, key);
    for (long i = 0; i < count; ++i) {
        char name[64];
        snprintf(name, sizeof name, "%s%ld", argv[3], i);
        HivelodeVariant text = {HIVELODE_VT_STRING, 0, 0.0, name, strlen(name)};
        const int shared = i % 10 == 0 || i + 1 == count;
        if (setKeyValue(HIVELODE_HKEY_CURRENT_USER, key, name, &text, HIVELODE_REG_SZ) != 0 ||
            (shared && setKeyValue(HIVELODE_HKEY_CURRENT_USER, key, "Shared", &text, HIVELODE_REG_SZ) != 0)) {
            fprintf(stderr, "a write raised an error\n");
            return 1;
        }
    }
    dlclose(library);
    return 0;
}
