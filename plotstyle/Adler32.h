#pragma once

#include <cstddef>
#include <cstdint>

// Adler-32, the checksum of the zlib format, summed faster than zlib's plain loop where the
// processor allows it: a load checks every byte it inflates.
namespace plotstyle {

// Continues `adler` (1 for no bytes yet) over `size` more bytes with the fastest summer here.
std::uint32_t UpdateAdler32(std::uint32_t adler, const unsigned char* data, std::size_t size);

// The summers UpdateAdler32 chooses from; tests hold each one against zlib.
enum class AdlerSummer { Bytewise, Sse2, Avx2 };

// Whether this build, on this processor, has the summer.
bool HasAdlerSummer(AdlerSummer summer);

// UpdateAdler32 with the given summer, which must be one HasAdlerSummer allows.
std::uint32_t UpdateAdler32With(AdlerSummer summer, std::uint32_t adler, const unsigned char* data,
                                std::size_t size);

} // namespace plotstyle
