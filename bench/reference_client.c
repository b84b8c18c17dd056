/* The reference WHOIS client of the throughput benchmark: the least a five-socket
 * batch client can do. Five slots on one epoll; each connects (non-blocking), writes
 * "NAME\r\n" in one call, reads until the server closes, and takes the next name.
 * Reads the names from stdin, one a line; prints the seconds taken and the number of
 * answers that held "Domain Name: ".
 *
 * usage: bench_reference_client ADDRESS PORT < names
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { kSlots = 5, kAnswerMax = 65536 };

/* One connection at a time. connected is 0 while the slot waits for the connect to finish and 1
   once the query is sent; name points into names, which owns the text. */
struct Slot {
    int fd;
    int connected;
    const char *name;
    size_t length;
    char answer[kAnswerMax];
};

static struct Slot slots[kSlots];
static char **names;
/* nextName is the next name to hand out, while answered counts finished connections and ends the
   main loop. recognised counts those whose answer held the expected text. */
static size_t nameCount, nextName, answered, recognised;
static struct sockaddr_in server;
static int poller;

/* Gives the slot the next name and begins its connect. When the names have run out the slot stays
   idle with fd -1 and is not registered with epoll again. */
static void start(int index) {
    struct Slot *slot = &slots[index];
    slot->fd = -1;
    if (nextName >= nameCount)
        return;
    slot->name = names[nextName++];
    slot->fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    slot->connected = 0;
    slot->length = 0;
    if (connect(slot->fd, (struct sockaddr *)&server, sizeof server) != 0 && errno != EINPROGRESS) {
        perror("connect");
        exit(1);
    }
    /* A pending connect makes the socket writable when it ends, whether it succeeded or failed.
       The event carries the slot index, so no lookup by descriptor is needed. */
    struct epoll_event event = {.events = EPOLLOUT, .data.u32 = (unsigned)index};
    epoll_ctl(poller, EPOLL_CTL_ADD, slot->fd, &event);
}

/* Moves a slot on by one step: the first event settles the connect and sends the query, later ones
   collect the answer until it ends and the slot is started again. */
static void onEvent(int index) {
    struct Slot *slot = &slots[index];
    if (!slot->connected) {
        int error = 0;
        socklen_t length = sizeof error;
        /* Fetches the outcome of the non-blocking connect, which the event alone does not tell. */
        getsockopt(slot->fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            fprintf(stderr, "connect: %s\n", strerror(error));
            exit(1);
        }
        char line[600];
        int size = snprintf(line, sizeof line, "%s\r\n", slot->name);
        if (send(slot->fd, line, (size_t)size, MSG_NOSIGNAL) != size) {
            perror("send");
            exit(1);
        }
        slot->connected = 1;
        /* Stops waiting for writability: epoll is level-triggered here, so a socket that stays
           writable would wake the loop again and again. */
        struct epoll_event event = {.events = EPOLLIN, .data.u32 = (unsigned)index};
        epoll_ctl(poller, EPOLL_CTL_MOD, slot->fd, &event);
        return;
    }
    for (;;) {
        /* One byte is kept back for the final NUL. After 65,535 bytes the size asked for is 0,
           recv returns 0, and the answer ends there. */
        ssize_t got = recv(slot->fd, slot->answer + slot->length, kAnswerMax - 1 - slot->length, 0);
        if (got > 0) {
            slot->length += (size_t)got;
            continue;
        }
        if (got < 0 && errno == EAGAIN)
            return;
        break; /* the server closed: the answer is whole */
    }
    slot->answer[slot->length] = '\0';
    ++answered;
    if (strstr(slot->answer, "Domain Name: "))
        ++recognised;
    /* Closing the only descriptor of the socket also takes it out of the epoll set, so the slot
       can be reused at once. */
    close(slot->fd);
    start(index);
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s ADDRESS PORT < names\n", argv[0]);
        return 2;
    }
    memset(&server, 0, sizeof server);
    server.sin_family = AF_INET;
    server.sin_port = htons((unsigned short)atoi(argv[2]));
    if (inet_pton(AF_INET, argv[1], &server.sin_addr) != 1) {
        fprintf(stderr, "not an IPv4 address: %s\n", argv[1]);
        return 2;
    }
    size_t capacity = 1024;
    names = malloc(capacity * sizeof *names);
    char buffer[600];
    while (fgets(buffer, sizeof buffer, stdin)) {
        /* Cuts the line at the first CR or LF; lines left empty are skipped and do not count as
           names. */
        buffer[strcspn(buffer, "\r\n")] = '\0';
        if (buffer[0] == '\0')
            continue;
        if (nameCount == capacity)
            names = realloc(names, (capacity *= 2) * sizeof *names);
        /* The copy is needed because the next fgets overwrites the buffer. */
        names[nameCount++] = strdup(buffer);
    }

    struct timespec begin, end;
    /* The clock starts after stdin has been read, so the time covers just the network work. */
    clock_gettime(CLOCK_MONOTONIC, &begin);
    poller = epoll_create1(EPOLL_CLOEXEC);
    for (int i = 0; i < kSlots; ++i)
        start(i);
    struct epoll_event events[kSlots];
    /* With no names the loop is not entered, which matters because the wait has no timeout. A slot
       has one socket at most, so kSlots events are enough. */
    while (answered < nameCount) {
        int count = epoll_wait(poller, events, kSlots, -1);
        for (int e = 0; e < count; ++e)
            onEvent((int)events[e].data.u32);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    /* The nanosecond part may be negative and still adds up: from 10.9 s to 12.1 s gives 2 - 0.8 =
       1.2. */
    double seconds = (double)(end.tv_sec - begin.tv_sec) + (double)(end.tv_nsec - begin.tv_nsec) / 1e9;
    printf("%.6f %zu\n", seconds, recognised);
    return 0;
}
