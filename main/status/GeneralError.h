#pragma once

#include <QString>

// A failure a procedure did not expect: its number and description.
struct ProgramError {
    qint32 number = 0;
    QString description;
};

// Where procedures hand every failure they do not expect. The window's handler tells
// the user and offers a report to the vendor; the command-line face prints it.
class GeneralErrorHandler {
public:
    virtual ~GeneralErrorHandler() = default;
    virtual void GeneralError(const ProgramError &error, const QString &procName,
                              const QString &extraInfo) = 0;
};
