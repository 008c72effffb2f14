#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace presentation {

// The length of the well-formed UTF-8 sequence that starts `bytes` (not empty), and its code
// point; 0 when the first byte does not start one (a stray continuation byte, a truncated or
// overlong sequence, an encoded surrogate, anything above U+10FFFF).
std::size_t WellFormedSequence(std::string_view bytes, char32_t& cp);

// Whether all of `bytes` is well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view bytes);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, so the result is always valid UTF-8.
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16; each byte that does not belong to a well-formed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view bytes);

} // namespace presentation
