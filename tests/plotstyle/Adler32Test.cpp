#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>
#include <zlib.h>

#include "Adler32.h"

using plotstyle::AdlerSummer;

// Each summer the load may choose, whichever this processor would pick, against zlib: random
// lengths across the 5552-byte blocks the sums are reduced after, at every alignment, continuing
// from earlier values, on random bytes and on bytes of 0xFF, which make the sums largest.
TEST(Adler32, EverySummerGivesWhatZlibGives) {
    struct Case {
        AdlerSummer summer;
        const char* name;
    };
    const Case summers[] = {
        {AdlerSummer::Bytewise, "bytewise"},
        {AdlerSummer::Sse2, "SSE2"},
        {AdlerSummer::Avx2, "AVX2"},
    };
    std::mt19937 random(21);
    std::vector<unsigned char> noise(3 * 5552 + 64), ones(noise.size(), 0xFF);
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>(random());
    for (const Case& c : summers) {
        if (!plotstyle::HasAdlerSummer(c.summer)) {
            std::printf("[ SKIPPED  ] the %s summer: not on this build or processor\n", c.name);
            continue;
        }
        SCOPED_TRACE(c.name);
        for (const std::vector<unsigned char>* bytes : {&noise, &ones}) {
            for (int trial = 0; trial < 400; ++trial) {
                const std::size_t offset = random() % 32;
                const std::size_t length =
                    trial < 64 ? static_cast<std::size_t>(trial) : random() % (3 * 5552);
                const auto start = static_cast<std::uint32_t>(
                    trial % 2 == 0 ? 1 : random() % 65521 | (random() % 65521) << 16);
                const unsigned char* data = bytes->data() + offset;
                ASSERT_EQ(plotstyle::UpdateAdler32With(c.summer, start, data, length),
                          adler32(start, data, static_cast<uInt>(length)))
                    << "offset " << offset << ", length " << length << ", from " << start;
            }
        }
    }
}
