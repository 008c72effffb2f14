/*
 * Checks the mailto link that BuildSupportMailLink assembles: a fixed prefix, then a body whose
 * lines are joined by the escape pair %0a%0d and which names the product.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MailLink.h"

namespace {

// Splits at every occurrence of separator and keeps empty and trailing parts, so n separators give
// n+1 parts; when end is npos, substr takes the rest of the text.
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator) {
    std::vector<std::u16string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::u16string_view::npos)
            return parts;
        start = end + separator.size();
    }
}

// Counts non-overlapping occurrences of part as the number of parts minus one.
std::size_t Count(std::u16string_view text, std::u16string_view part) {
    return Split(text, part).size() - 1;
}

TEST(SupportMailLink, AddressFromTheBuildAndTheProductName) {
    const std::u16string link = content::BuildSupportMailLink();
    // The no-argument form must equal passing the address and product name that the build
    // supplies.
    EXPECT_EQ(link, content::BuildSupportMailLink(u"" DOVADUDE_SUPPORT_ADDRESS, u"Dovadude"));
    EXPECT_EQ(link.rfind(u"mailto:" DOVADUDE_SUPPORT_ADDRESS u"?body= Please provide", 0), 0u);
}

TEST(SupportMailLink, BodyLinesAndEscapes) {
    const std::u16string link = content::BuildSupportMailLink(u"help@example.org", u"Dovadude");
    const std::u16string prefix = u"mailto:help@example.org?body=";
    ASSERT_EQ(link.rfind(prefix, 0), 0u);
    EXPECT_EQ(Count(link, u"%0a%0d"), 7u);
    // Fourteen percent signs are exactly the seven %0a%0d pairs, so the body carries no other
    // escapes, and no %% or %s may be left in it.
    EXPECT_EQ(Count(link, u"%"), 14u);
    EXPECT_EQ(Count(link, u"%%"), 0u);
    EXPECT_EQ(Count(link, u"%s"), 0u);
    const std::vector<std::u16string> expected = {
        u" Please provide the following info.",
        u" Windows version:  ",
        u" AutoCAD Version: ",
        u" Product: Dovadude ",
        u" Problem Description: (Step by Step) ",
        u" Screenshot(s): (Optional) ",
        u" Please attach sample files (.dwg) to help us understand your problem. ",
        u" We will working on your problem and give you answers ASAP.",
    };
    EXPECT_EQ(Split(std::u16string_view(link).substr(prefix.size()), u"%0a%0d"), expected);
}

TEST(SupportMailLink, ProductNameIsFilledInAsItIs) {
    const std::u16string link = content::BuildSupportMailLink(u"a@b", u"X %s 100%");
    // The product name is inserted verbatim, so its %s and trailing % appear unchanged between two
    // line breaks.
    EXPECT_NE(link.find(u"%0a%0d Product: X %s 100% %0a%0d"), std::u16string::npos);
}

} // namespace
