#pragma once

#include <string>
#include <string_view>

namespace cli {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, so the result is always valid UTF-8.
std::string ToUtf8(std::u16string_view text);

} // namespace cli
