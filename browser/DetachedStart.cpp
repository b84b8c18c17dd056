#include "browser/DetachedStart.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnpane {

namespace {

// Only async-signal-safe calls from here on: the caller may have threads.
void TellParent(int fd, int error) {
    while (write(fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void RunProgram(char *const argv[], int nullDevice, int reportFd) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &defaults, nullptr); // the ones that cannot be changed refuse

    if (dup2(nullDevice, STDIN_FILENO) < 0 || dup2(nullDevice, STDOUT_FILENO) < 0) {
        TellParent(reportFd, errno);
        _exit(127);
    }
    // Every other descriptor closes when the program starts; the report pipe with it.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(argv[0], argv);
    TellParent(reportFd, errno);
    _exit(127);
}

// The intermediate process: a new session, the program forked from it, then gone.
[[noreturn]] void StartFromNewSession(char *const argv[], int nullDevice, int reportFd) {
    setsid();
    const pid_t program = fork();
    if (program == 0)
        RunProgram(argv, nullDevice, reportFd);
    if (program < 0)
        TellParent(reportFd, errno);
    _exit(0);
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    void Close() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

int StartDetached(const std::string &program, const std::string &argument) {
    if (program.find('\0') != std::string::npos || argument.find('\0') != std::string::npos)
        return EINVAL;
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char *const argv[] = {programCopy.data(), argumentCopy.data(), nullptr};

    const Descriptor nullDevice(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (nullDevice.Get() < 0)
        return errno;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    const Descriptor reportRead(fds[0]);
    Descriptor reportWrite(fds[1]);

    const pid_t intermediate = fork();
    if (intermediate < 0)
        return errno;
    if (intermediate == 0)
        StartFromNewSession(argv, nullDevice.Get(), reportWrite.Get());

    reportWrite.Close();
    // ECHILD when the caller ignores SIGCHLD: the process is reaped all the same.
    while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when the program has started.
    int error = 0;
    ssize_t got;
    while ((got = read(reportRead.Get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

} // namespace tarnpane
