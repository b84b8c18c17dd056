#include "tests/support/CliRun.h"

#include "tests/support/TestPaths.h"

#include <QProcess>
#include <QTest>

CliRun RunCli(const QStringList &arguments, const QString &program, int timeoutMs) {
    QProcess process;
    process.start(program.isEmpty() ? TestPaths::BinDir() + QStringLiteral("/tarnlook-cli") : program, arguments);
    CliRun run;
    if (!process.waitForStarted(10000) ||
        !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
