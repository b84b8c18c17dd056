#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How a run of a command-line program ended, as a script sees it.
struct CliRun {
    int exitCode = -1; // -1: it did not end in time; -2: it crashed
    QByteArray out;
    QByteArray err;
};

// Runs a program (tarnlook-cli unless told otherwise) while this process's event loop
// keeps serving, so fake servers living in the test can answer it.
CliRun RunCli(const QStringList &arguments, const QString &program = QString(), int timeoutMs = 30000);

// Runs a program as RunCli does, but with its stdout on a pseudo-terminal in raw mode
// (so `out` holds exactly the bytes written, no line-end translation) and its stderr
// on a pipe: what a user at a terminal sees, next to what a script reading stderr gets.
CliRun RunCliOnTerminal(const QStringList &arguments, const QString &program = QString(),
                        int timeoutMs = 30000);
