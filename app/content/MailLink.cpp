/*
 * Builds the support "mailto:" link from the address and a fixed body template. In the template,
 * "%s" is replaced by a product name and "%%" becomes a single '%'. The overload without arguments
 * passes the built-in address and name, and SupportAddress hands out that same address.
 */
#include "MailLink.h"

namespace content {

namespace {

// "%s" stands for the product name and "%%" for one percent sign.
constexpr std::u16string_view BodyFormat =
    u"?body= Please provide the following info.%%0a%%0d Windows version:  %%0a%%0d AutoCAD "
    u"Version: %%0a%%0d Product: %s %%0a%%0d Problem Description: (Step by Step) %%0a%%0d "
    u"Screenshot(s): (Optional) %%0a%%0d Please attach sample files (.dwg) to help us understand "
    u"your problem. %%0a%%0d We will working on your problem and give you answers ASAP.";

constexpr std::u16string_view kSupportAddress = u"" DOVADUDE_SUPPORT_ADDRESS;
constexpr std::u16string_view ProductName = u"Dovadude";

} // namespace

std::u16string BuildSupportMailLink() {
    return BuildSupportMailLink(kSupportAddress, ProductName);
}

std::u16string_view SupportAddress() {
    return kSupportAddress;
}

std::u16string BuildSupportMailLink(std::u16string_view supportAddress,
                                    std::u16string_view productName) {
    std::u16string link = u"mailto:";
    link.append(supportAddress);
    for (std::size_t i = 0; i < BodyFormat.size(); ++i) {
        const char16_t ch = BodyFormat[i];
        // A '%' takes the character after it: 's' inserts productName and anything else is copied
        // alone, so "%%0a" becomes "%0a". A '%' that is the very last character has nothing after
        // it and is copied as it is.
        if (ch == u'%' && i + 1 < BodyFormat.size()) {
            const char16_t next = BodyFormat[++i];
            if (next == u's')
                link.append(productName);
            else
                link.push_back(next);
            continue;
        }
        link.push_back(ch);
    }
    return link;
}

} // namespace content
