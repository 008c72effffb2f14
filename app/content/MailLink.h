#pragma once

#include <string>
#include <string_view>

namespace content {

// "mailto:" + the support address (a build setting) + the body with the product name filled in.
std::u16string BuildSupportMailLink();
std::u16string BuildSupportMailLink(std::u16string_view supportAddress,
                                    std::u16string_view productName);
// The support address the program writes to.
std::u16string_view SupportAddress();

} // namespace content
