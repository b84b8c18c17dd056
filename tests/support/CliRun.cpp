/*
 * Runs a command-line program as a child of the test and collects its exit code, stdout and stderr
 * into a CliRun. Both ways of running it keep the test's event loop turning while they wait,
 * because fake servers in the same process may have to answer the child. One goes through QProcess
 * and pipes; the other spawns the child by hand so that its stdout can be a pseudo-terminal. The
 * exit code stays -1 unless the child was seen to end.
 */
#include "tests/support/CliRun.h"

#include "tests/support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

CliRun RunCli(const QStringList &arguments, const QString &program, int timeoutMs) {
    QProcess process;
    process.start(program.isEmpty() ? TestPaths::BinDir() + QStringLiteral("/tarnlook-cli") : program,
                  arguments);
    CliRun run;
    if (!process.waitForStarted(10000) ||
        !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        // Reached when the program could not start or outlived timeoutMs: exitCode stays -1 and
        // whatever it had written is dropped.
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

namespace {

// Reads what is waiting on a non-blocking descriptor; false once it is closed.
bool drain(int fd, QByteArray &into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            continue;
        }
        // EIO: the terminal's last writer has gone.
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

} // namespace

CliRun RunCliOnTerminal(const QStringList &arguments, const QString &program, int timeoutMs) {
    CliRun run;
    int master = -1, slave = -1;
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
        return run;
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(master);
        ::close(slave);
        return run;
    }

    const QString path = program.isEmpty() ? TestPaths::BinDir() + QStringLiteral("/tarnlook-cli") : program;
    std::vector<std::string> strings{path.toStdString()};
    for (const QString &argument : arguments)
        strings.push_back(argument.toStdString());
    // The pointers are taken only once strings is complete, since a push_back that reallocates
    // would leave earlier ones dangling.
    std::vector<char *> argv;
    for (std::string &text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // openpty sets no close-on-exec flag, so the child closes its spare terminal descriptors
    // itself, after slave has been copied to 1. The pipe's ends carry O_CLOEXEC, which dup2 does
    // not pass on to 2.
    posix_spawn_file_actions_addclose(&actions, slave);
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // After the spawn the parent gives up slave and the pipe's write end: while it held them, its
    // reads would never find the child's side closed.
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(master);
        ::close(errPipe[0]);
        return run;
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);

    // The test's own event loop keeps serving, so fake servers in it can answer.
    QElapsedTimer clock;
    clock.start();
    bool outOpen = true, errOpen = true;
    int status = 0;
    bool ended = false;
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd fds[2] = {{master, POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        ::poll(fds, 2, 10);
        if (outOpen)
            outOpen = drain(master, run.out);
        if (errOpen)
            errOpen = drain(errPipe[0], run.err);
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        // Bytes may still sit in the pipe when the child has exited, so the loop also waits for
        // stderr to close. If a grandchild holds it open, the loop runs to the timeout, yet the
        // exit code is still reported.
        if (ended && !errOpen) {
            drain(master, run.out); // the terminal keeps what was written before the end
            break;
        }
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    ::close(master);
    ::close(errPipe[0]);
    return run;
}
