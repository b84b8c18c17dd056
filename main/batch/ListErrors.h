#pragma once

#include "main/status/GeneralError.h"

#include <QString>

#include <stdexcept>

// A failure raised inside the search list's handlers, numbered as the program reports
// its errors to the general error handler. Handlers catch it and pass it on with
// their own procedure name.
class ListError final : public std::runtime_error {
public:
    ListError(qint32 number, const QString &description)
        : std::runtime_error(description.toStdString()), m_error{number, description} {}
    const ProgramError &Error() const { return m_error; }

    static ListError InvalidArgument();  // 5: a name without "." has no last label
    static ListError Overflow();         // 6: a counter cannot grow further
    static ListError NoObject();         // 91: no row selected
    static ListError IndexOutOfBounds(); // 35600: no row at that position

private:
    ProgramError m_error;
};

// The program error for any exception a handler caught.
ProgramError ProgramErrorFrom(const std::exception &failure);
