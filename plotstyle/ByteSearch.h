#pragma once

#include <cstddef>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace plotstyle {

// The position of the first byte at or after `pos` that equals `first` or `second`, or `length`.
// Every byte >= 0x80 passed over on the way is ORed into `highBits`, so the caller learns whether
// the bytes before the find are pure ASCII. Lines are what a load spends most of its time
// walking, so sixteen bytes are compared at a time where the processor allows it.
inline std::size_t FindEitherByte(const char* text, std::size_t pos, std::size_t length, char first,
                                  char second, unsigned& highBits) {
#ifdef __SSE2__
    const __m128i firstBytes = _mm_set1_epi8(first);
    const __m128i secondBytes = _mm_set1_epi8(second);
    for (; pos + 16 <= length; pos += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, firstBytes), _mm_cmpeq_epi8(chunk, secondBytes))));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
        if (hits != 0) {
            highBits |= high & ((hits & (0u - hits)) - 1); // only the bytes before the find
            return pos + static_cast<std::size_t>(__builtin_ctz(hits));
        }
        highBits |= high;
    }
#endif
    for (; pos < length && text[pos] != first && text[pos] != second; ++pos)
        highBits |= static_cast<unsigned char>(text[pos]) & 0x80u;
    return pos;
}

} // namespace plotstyle
