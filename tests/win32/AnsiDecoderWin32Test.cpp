#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <windows.h>

#include "AnsiDecoder.h"
#include "PlotStyleTable.h"

using plotstyle::CurrentAnsiCodePage;
using plotstyle::DecodeAnsi;

namespace {

// The calling thread's locale for one scope; CP_THREAD_ACP follows it.
class CScopedThreadLocale {
public:
    explicit CScopedThreadLocale(LANGID language) : m_previous(::GetThreadLocale()) {
        ::SetThreadLocale(MAKELCID(language, SORT_DEFAULT));
    }
    CScopedThreadLocale(const CScopedThreadLocale&) = delete;
    CScopedThreadLocale& operator=(const CScopedThreadLocale&) = delete;
    ~CScopedThreadLocale() { ::SetThreadLocale(m_previous); }

private:
    LCID m_previous;
};

const char kShiftJisTable[] =
    "plot_style{\n0{\ndescription=\"\x93\xFA\x96\x7B\x8C\xEA \xB1\n}\n}\n";

} // namespace

TEST(Win32AnsiDecoder, FollowsTheThreadsLocale) {
    struct Case {
        LANGID language;
        unsigned codePage;
        std::u16string description;
    };
    const Case cases[] = {
        {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), 932, u"\u65E5\u672C\u8A9E \uFF71"},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 1252,
         u"\u201C\u00FA\u2013{\u0152\u00EA \u00B1"},
        {MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA), 1251,
         u"\u201C\u044A\u2013{\u040A\u043A \u00B1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        CScopedThreadLocale locale(c.language);
        EXPECT_EQ(CurrentAnsiCodePage(), c.codePage);
        CPlotStyleTable table;
        table.ParseText(kShiftJisTable);
        ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
        EXPECT_EQ(table.m_arrStyles[0].m_strDescription, c.description);
    }
}

TEST(Win32AnsiDecoder, AnotherPageThanTheThreadsIsDecodedAsAsked) {
    CScopedThreadLocale locale(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    EXPECT_EQ(DecodeAnsi("\x93\xFA\x96\x7B", 932), u"\u65E5\u672C");
    EXPECT_EQ(DecodeAnsi("\xC0\xFF", 1251), u"\u0410\u044F");
}

// The system decodes a lead byte together with the byte after it, a line break too; lines are cut
// before they are decoded, so a broken name does not take the line after it.
TEST(Win32AnsiDecoder, ABrokenDoubleByteSequenceKeepsTheNextLine) {
    CScopedThreadLocale locale(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN));
    CPlotStyleTable table;
    table.ParseText("plot_style{\n0{\nname=\"a\x93\ncolor=5\n}\n}\n");
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    EXPECT_EQ(table.m_arrStyles[0].m_nColor, 5);
    EXPECT_EQ(table.m_arrStyles[0].m_strName.size(), 2u);
}

// MultiByteToWideChar counts in int: a longer text must still come back whole, with no
// double-byte character cut where the text is handed over in pieces.
TEST(Win32AnsiDecoder, TextsLongerThanTheSystemCallTakesAtOnce) {
    const std::size_t length = std::size_t{INT_MAX} + 16;
    std::string bytes(length, 'a');
    bytes[INT_MAX - 40] = '\n';
    // 日 across the point where a cut at INT_MAX bytes would fall.
    bytes[INT_MAX - 1] = '\x93';
    bytes[INT_MAX] = '\xFA';
    bytes[length - 1] = 'z';
    const std::u16string text = DecodeAnsi(bytes, 932);
    bytes.clear();
    bytes.shrink_to_fit();
    ASSERT_EQ(text.size(), length - 1);
    EXPECT_EQ(text[INT_MAX - 40], u'\n');
    EXPECT_EQ(text[INT_MAX - 2], u'a');
    EXPECT_EQ(text[INT_MAX - 1], u'\u65E5');
    EXPECT_EQ(text[INT_MAX], u'a');
    EXPECT_EQ(text[length - 2], u'z');
}
