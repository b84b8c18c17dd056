/* A WHOIS server for the benchmarks that answers exactly the given delay after each
 * query: it reads the query line, sends a short record (no referral line) when the
 * delay has passed, timed by a timerfd to the microsecond, and closes the connection.
 * The delay runs from the moment the kernel received the query (its receive time
 * stamp), so the server's own wake-up does not lengthen it.
 * One thread, epoll. Since every answer waits the same time, answers fall due in the
 * order their queries arrived, and a FIFO of due times is all the scheduling needed.
 * Prints "ready" once it listens.
 *
 * usage: bench_whois_server [--address A] [--port P] [--delay-ms MS]
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

static const char kAnswer[] =
    "   Domain Name: BENCHMARK.COM\r\n   Registrar: Benchmark Registrar\r\n   Domain Status: ok\r\n";

enum { kMaxFds = 65536, kQueue = 65536, kQueryMax = 512 };

struct Pending {
    int fd;
    struct timespec due;
};

static struct Pending queue[kQueue];
static unsigned head, tail; /* queue[head .. tail) wait for their due time */
static char query[kMaxFds][kQueryMax];
static unsigned queryLength[kMaxFds];

static long long nsOf(struct timespec t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

static struct timespec plusNs(struct timespec t, long long ns) {
    long long total = nsOf(t) + ns;
    struct timespec r = {(time_t)(total / 1000000000LL), (long)(total % 1000000000LL)};
    return r;
}

/* Reads what arrived; *arrived becomes the kernel's receive time of it (CLOCK_REALTIME). */
static ssize_t receive(int fd, char *into, size_t size, struct timespec *arrived) {
    struct iovec part = {into, size};
    char control[CMSG_SPACE(sizeof(struct timespec))];
    struct msghdr message;
    memset(&message, 0, sizeof message);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = recvmsg(fd, &message, 0);
    for (struct cmsghdr *c = CMSG_FIRSTHDR(&message); got > 0 && c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
            memcpy(arrived, CMSG_DATA(c), sizeof *arrived);
    return got;
}

static void answer(int fd) {
    ssize_t ignored = send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    (void)ignored;
    close(fd);
}

static void armTimer(int timer) {
    struct itimerspec next;
    memset(&next, 0, sizeof next);
    if (head != tail)
        next.it_value = queue[head % kQueue].due;
    timerfd_settime(timer, TFD_TIMER_ABSTIME, &next, NULL);
}

int main(int argc, char **argv) {
    const char *address = "127.0.0.1";
    int port = 43;
    double delayMs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--address") == 0)
            address = argv[i + 1];
        else if (strcmp(argv[i], "--port") == 0)
            port = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--delay-ms") == 0)
            delayMs = atof(argv[i + 1]);
        else {
            fprintf(stderr, "usage: %s [--address A] [--port P] [--delay-ms MS]\n", argv[0]);
            return 2;
        }
    }
    const long long delayNs = (long long)(delayMs * 1e6);
    signal(SIGPIPE, SIG_IGN);

    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in where;
    memset(&where, 0, sizeof where);
    where.sin_family = AF_INET;
    where.sin_port = htons((unsigned short)port);
    if (inet_pton(AF_INET, address, &where.sin_addr) != 1 ||
        bind(listener, (struct sockaddr *)&where, sizeof where) != 0 || listen(listener, 4096) != 0) {
        fprintf(stderr, "cannot listen on %s:%d: %s\n", address, port, strerror(errno));
        return 1;
    }
    int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    int poller = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event event = {.events = EPOLLIN, .data.fd = listener};
    epoll_ctl(poller, EPOLL_CTL_ADD, listener, &event);
    event.data.fd = timer;
    epoll_ctl(poller, EPOLL_CTL_ADD, timer, &event);
    printf("ready\n");
    fflush(stdout);

    struct epoll_event events[256];
    for (;;) {
        int count = epoll_wait(poller, events, 256, -1);
        if (count < 0 && errno != EINTR)
            return 1;
        for (int e = 0; e < count; ++e) {
            int fd = events[e].data.fd;
            if (fd == listener) {
                int client;
                while ((client = accept4(listener, NULL, NULL, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                    if (client >= kMaxFds) {
                        close(client);
                        continue;
                    }
                    queryLength[client] = 0;
                    setsockopt(client, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
                    struct epoll_event readable = {.events = EPOLLIN | EPOLLRDHUP, .data.fd = client};
                    epoll_ctl(poller, EPOLL_CTL_ADD, client, &readable);
                }
            } else if (fd == timer) {
                unsigned long long expirations;
                ssize_t ignored = read(timer, &expirations, sizeof expirations);
                (void)ignored;
                struct timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                while (head != tail && nsOf(queue[head % kQueue].due) <= nsOf(now))
                    answer(queue[head++ % kQueue].fd);
                armTimer(timer);
            } else {
                struct timespec arrived = {0, 0};
                ssize_t got = receive(fd, query[fd] + queryLength[fd], kQueryMax - queryLength[fd], &arrived);
                if (got <= 0) {
                    if (got < 0 && errno == EAGAIN)
                        continue;
                    close(fd); /* the client left before finishing its query */
                    continue;
                }
                queryLength[fd] += (unsigned)got;
                if (memchr(query[fd], '\n', queryLength[fd]) == NULL && queryLength[fd] < kQueryMax)
                    continue;
                epoll_ctl(poller, EPOLL_CTL_DEL, fd, NULL);
                if (delayNs <= 0) {
                    answer(fd);
                    continue;
                }
                struct timespec now, wall;
                clock_gettime(CLOCK_MONOTONIC, &now);
                clock_gettime(CLOCK_REALTIME, &wall);
                long long late = arrived.tv_sec ? nsOf(wall) - nsOf(arrived) : 0;
                if (late < 0 || late > delayNs)
                    late = 0;
                int wasEmpty = head == tail;
                queue[tail % kQueue].fd = fd;
                queue[tail % kQueue].due = plusNs(now, delayNs - late);
                ++tail;
                if (wasEmpty)
                    armTimer(timer);
            }
        }
    }
}
