/*
 * Computes Adler-32 in blocks of at most 5552 bytes, reducing both sums modulo 65521 after each
 * block. Inside a block, an SSE2 or AVX2 summer adds whole 16- or 32-byte chunks at once using the
 * per-chunk formula below, and the leftover bytes are added one at a time. HasAdlerSummer says
 * which summers this build and processor can run, and UpdateAdler32With runs a given one.
 * UpdateAdler32 picks the fastest available summer once and uses it for every call.
 */
#include "Adler32.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#define DOVADUDE_AVX2_ADLER 1
#endif

namespace plotstyle {

namespace {

// Whole chunks of 16 or 32 bytes are summed at once. Per chunk of W bytes b0..bW-1: sum2 += W *
// sum1 + W b0 + (W-1) b1 + ... + 1 bW-1, and sum1 += b0 + ... + bW-1. A summer adds `chunks` whole
// chunks to both sums; the sum1 of the earlier chunks is gathered in `prefix`.
struct AdlerSums {
    // One plus every byte so far: the low half of the checksum.
    std::uint64_t sum1;
    // The sum of every sum1 so far: the high half of the checksum.
    std::uint64_t sum2;
};

#ifdef __SSE2__
void SumChunksSse2(const unsigned char* data, std::size_t chunks, AdlerSums& sums) {
    const __m128i zero = _mm_setzero_si128();
    // _mm_set_epi16 lists lanes from the highest down, so bytes b0..b7 get weights 16..9 and, on
    // the next line, b8..b15 get 8..1: the W - i of the formula with W = 16.
    const __m128i weightsLow = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
    const __m128i weightsHigh = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    __m128i bytes1 = zero, prefix = zero, weighted = zero;
    for (std::size_t c = 0; c < chunks; ++c, data += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        // prefix gains bytes1 before this chunk's bytes are added, so it ends as the sum, over all
        // chunks, of the byte totals of the chunks before each one.
        prefix = _mm_add_epi32(prefix, bytes1);
        // Summing absolute differences against zero puts the total of each 8-byte half in the low
        // bits of its 64-bit lane; the lanes above stay zero, so the four-lane total is the byte
        // sum.
        bytes1 = _mm_add_epi32(bytes1, _mm_sad_epu8(v, zero));
        weighted = _mm_add_epi32(
            weighted, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow),
                                    _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh)));
    }
    const auto total = [](__m128i v) {
        alignas(16) std::uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        return std::uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
    };
    // With two chunks of byte sums S0 and S1, going byte by byte would add 16 * sum1 + w0, then 16
    // * (sum1 + S0) + w1, that is 32 * sum1 + 16 * S0 + w0 + w1, and prefix holds S0. sum2 has to
    // use sum1 before the next line adds the chunks.
    sums.sum2 += 16 * chunks * sums.sum1 + 16 * total(prefix) + total(weighted);
    sums.sum1 += total(bytes1);
}
#endif

#ifdef DOVADUDE_AVX2_ADLER
// Adds the eight 32-bit lanes in 64 bits.
__attribute__((target("avx2"))) std::uint64_t SumOfLanes(__m256i v) {
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    std::uint64_t sum = 0;
    for (std::uint32_t lane : lanes)
        sum += lane;
    return sum;
}

// This function is compiled for AVX2 only, so it may run only after HasAdlerSummer(Avx2) has
// checked the processor.
__attribute__((target("avx2"))) void SumChunksAvx2(const unsigned char* data, std::size_t chunks,
                                                   AdlerSums& sums) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    // The highest byte is listed first, so b0 gets 32 and b31 gets 1. maddubs multiplies each byte
    // by its weight and adds neighbouring pairs into 16 bits, at most 255 * 32 + 255 * 31 = 16065.
    // madd with ones then widens the pairs into 32-bit lanes.
    const __m256i weights =
        _mm256_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
    __m256i bytes1 = zero, prefix = zero, weighted = zero;
    for (std::size_t c = 0; c < chunks; ++c, data += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
        prefix = _mm256_add_epi32(prefix, bytes1);
        bytes1 = _mm256_add_epi32(bytes1, _mm256_sad_epu8(v, zero));
        weighted =
            _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), ones));
    }
    sums.sum2 += 32 * chunks * sums.sum1 + 32 * SumOfLanes(prefix) + SumOfLanes(weighted);
    sums.sum1 += SumOfLanes(bytes1);
}
#endif

// Continues `adler` over `size` more bytes, `width` at a time with `sumChunks` (none: one by one).
std::uint32_t SumInChunks(std::uint32_t adler, const unsigned char* data, std::size_t size,
                          void (*sumChunks)(const unsigned char*, std::size_t, AdlerSums&),
                          std::size_t width) {
    constexpr std::uint32_t kBase = 65521;
    // The most bytes whose sums cannot overflow 32 bits before they are reduced, in whole chunks.
    const std::size_t blockSize = 5552 / width * width;
    // The checksum keeps sum2 in its high 16 bits and sum1 in its low 16; the starting value 1
    // unpacks to sum1 = 1, sum2 = 0.
    AdlerSums sums{adler & 0xFFFF, adler >> 16};
    // With size 0 the loop never runs, and the input adler comes back as it was.
    while (size > 0) {
        std::size_t block = size < blockSize ? size : blockSize;
        size -= block;
        // With no summer there are no chunks, so the whole block goes through the bytewise loop.
        if (const std::size_t chunks = sumChunks != nullptr ? block / width : 0; chunks > 0) {
            sumChunks(data, chunks, sums);
            data += chunks * width;
            block -= chunks * width;
        }
        // These are the bytes after the last whole chunk (fewer than width), or the whole block
        // for the bytewise summer.
        for (; block > 0; --block) {
            sums.sum1 += *data++;
            sums.sum2 += sums.sum1;
        }
        sums.sum1 %= kBase;
        sums.sum2 %= kBase;
    }
    return static_cast<std::uint32_t>(sums.sum2 << 16 | sums.sum1);
}

} // namespace

bool HasAdlerSummer(AdlerSummer summer) {
    switch (summer) {
    case AdlerSummer::Bytewise:
        return true;
    case AdlerSummer::Sse2:
#ifdef __SSE2__
        // SSE2 is decided by the build alone.
        return true;
#else
        return false;
#endif
    case AdlerSummer::Avx2:
#ifdef DOVADUDE_AVX2_ADLER
        // AVX2 needs both the x86-64 GCC-compatible build and a processor that reports AVX2 at run
        // time.
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

std::uint32_t UpdateAdler32With(AdlerSummer summer, std::uint32_t adler, const unsigned char* data,
                                std::size_t size) {
    switch (summer) {
#ifdef DOVADUDE_AVX2_ADLER
    // A summer whose case is not compiled in falls to default and is summed bytewise.
    case AdlerSummer::Avx2:
        return SumInChunks(adler, data, size, SumChunksAvx2, 32);
#endif
#ifdef __SSE2__
    case AdlerSummer::Sse2:
        return SumInChunks(adler, data, size, SumChunksSse2, 16);
#endif
    default:
        return SumInChunks(adler, data, size, nullptr, 1);
    }
}

std::uint32_t UpdateAdler32(std::uint32_t adler, const unsigned char* data, std::size_t size) {
    // The summer is chosen on the first call only; a function-local static is initialised once,
    // even when threads race to it.
    static const AdlerSummer fastest = HasAdlerSummer(AdlerSummer::Avx2)   ? AdlerSummer::Avx2
                                       : HasAdlerSummer(AdlerSummer::Sse2) ? AdlerSummer::Sse2
                                                                           : AdlerSummer::Bytewise;
    return UpdateAdler32With(fastest, adler, data, size);
}

} // namespace plotstyle
