// Writes batches into KEY of HKEY_CURRENT_USER: in round r, the values V0 ... V<COUNT-1>
// all get the text STAMP-r, in one batch. ROUNDS 0 goes on until the process is
// killed. Once the first batch is committed it says so on standard output. The tests
// run it against another writer, a reader, and kill -9.
#include "registry/HiveStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: hive_batch_writer KEY STAMP ROUNDS COUNT\n");
        return 2;
    }
    const std::string key = argv[1], stamp = argv[2];
    const long rounds = std::strtol(argv[3], nullptr, 10);
    const long count = std::strtol(argv[4], nullptr, 10);
    for (long round = 0; rounds == 0 || round < rounds; ++round) {
        hivelode::HiveBatch batch(hivelode::hKey::HKEY_CURRENT_USER);
        batch.CreateKey(key);
        const std::string text = stamp + "-" + std::to_string(round);
        for (long i = 0; i < count; ++i)
            batch.WriteTypedValue(key, "V" + std::to_string(i), hivelode::Variant(text),
                                  hivelode::RegDataType::REG_SZ);
        const hivelode::StoreResult result = batch.Commit();
        if (!result.Ok()) {
            std::fprintf(stderr, "hive_batch_writer: %s\n", result.message.c_str());
            return 1;
        }
        if (round == 0) {
            std::puts("committed");
            std::fflush(stdout);
        }
    }
    return 0;
}
