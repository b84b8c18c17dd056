/*
 * Tarnpane's plain C interface: starts Tarnlook on the address of a web page.
 *
 * The program's folder is the "InstallPath" value under HKEY_LOCAL_MACHINE
 * "Software\Tarnlook", read through the Hivelode library found beside libtarnpane.so,
 * or the installed program folder when that value is missing or empty. The program
 * "tarnlook" in that folder is started with the address as its one argument, exactly
 * as given (no shell sees it); the call does not wait for the program. Nothing is
 * shown and nothing is kept between calls.
 */
#ifndef TARNPANE_C_H
#define TARNPANE_C_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TARNPANE_OK 0
#define TARNPANE_ERROR_NO_REGISTRY 1  /* libhivelode.so could not be loaded */
#define TARNPANE_ERROR_CANNOT_START 2 /* the program could not be started */

/* Starts Tarnlook on rURL (a NUL-terminated string, not changed). Returns TARNPANE_OK
 * or one of the errors above; on an error, when error is not NULL and errorSize is not
 * 0, a NUL-terminated description is written there (cut to errorSize - 1 bytes). */
int Tarnpane_Lookuy(const char *rURL, char *error, size_t errorSize);

#ifdef __cplusplus
}
#endif

#endif
