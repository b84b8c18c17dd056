#pragma once

// What the fuzz targets share: a check that stops the run with a message (libFuzzer
// saves the input that failed it), the split of an input into a first line and the
// rest, and the piece sizes a TCP connection might have cut an answer into.

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzz {

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input up to its first LF (the parameter a target needs) and everything after it
// (the answer). An input without LF is all answer.
struct FirstLineAndRest {
    QByteArray firstLine;
    QByteArray rest;
};

inline FirstLineAndRest SplitFirstLine(const QByteArray &input) {
    const qsizetype lf = input.indexOf('\n');
    if (lf < 0)
        return {{}, input};
    return {input.left(lf), input.mid(lf + 1)};
}

// Piece sizes (each at least 1, together total) drawn from a generator seeded with
// the input itself, so that a saved input replays the same cuts.
inline std::vector<qsizetype> PieceSizes(QByteArrayView input, qsizetype total) {
    std::uint64_t state = 1469598103934665603ull; // FNV-1a over the input seeds xorshift
    for (const char c : input)
        state = (state ^ std::uint8_t(c)) * 1099511628211ull;
    std::vector<qsizetype> sizes;
    while (total > 0) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Mostly short pieces, now and then a long one.
        const qsizetype limit = (state & 0x700) == 0 ? 4096 : 16;
        const qsizetype size = std::min<qsizetype>(total, qsizetype(state % std::uint64_t(limit)) + 1);
        sizes.push_back(size);
        total -= size;
    }
    return sizes;
}

// Whether an answer is short enough to be fed a byte at a time as well: that costs a
// scan per byte, and longer answers are cut in pieces of up to 16 bytes all the same.
inline bool ShortEnoughForBytewise(qsizetype size) {
    return size <= 512;
}

} // namespace fuzz
