#include <gtest/gtest.h>

#include <string>

#include "AnsiDecoder.h"
#include "PlotStyleTable.h"
#include "TestEnvironment.h"

using namespace plotstyle;

TEST(AnsiCodePageForLocale, ChoosesThePageWindowsUsesForTheLanguage) {
    struct Case {
        const char* locale;
        unsigned codePage;
    };
    const Case cases[] = {
        {"C", 1252},
        {"POSIX", 1252},
        {"C.UTF-8", 1252},
        {"en_US.UTF-8", 1252},
        {"de_DE.UTF-8", 1252},
        {"fr_FR@euro", 1252},
        {"pl_PL.UTF-8", 1250},
        {"cs_CZ", 1250},
        {"ru_RU.UTF-8", 1251},
        {"uk_UA", 1251},
        {"el_GR.UTF-8", 1253},
        {"tr_TR.UTF-8", 1254},
        {"he_IL.UTF-8", 1255},
        {"ar_EG.UTF-8", 1256},
        {"lt_LT.UTF-8", 1257},
        {"vi_VN", 1258},
        {"th_TH.UTF-8", 874},
        {"ja_JP.UTF-8", 932},
        {"ja", 932},
        {"zh_CN.UTF-8", 936},
        {"zh_TW.UTF-8", 950},
        {"zh_HK", 950},
        {"ko_KR.EUC-KR", 949},
        {"sr_RS@latin", 1250},
        {"", 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(AnsiCodePageForLocale(c.locale), c.codePage);
    }
}

TEST(DecodeAnsi, Windows1252IncludingItsUndefinedBytes) {
    EXPECT_EQ(DecodeAnsi("caf\xE9 \x80 5", 1252), u"caf\u00E9 \u20AC 5");
    EXPECT_EQ(DecodeAnsi("\x81\x8D\x8F\x90\x9D", 1252), u"\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(DecodeAnsi("\x8A\x9F\xA0\xFF", 1252), u"\u0160\u0178\u00A0\u00FF");
    // Other single-byte pages: Cyrillic, Greek, and Vietnamese without composing marks.
    EXPECT_EQ(DecodeAnsi("\xC0\xFF", 1251), u"\u0410\u044F");
    EXPECT_EQ(DecodeAnsi("\xC1", 1253), u"\u0391");
    EXPECT_EQ(DecodeAnsi("a\xCC", 1258), u"a\u0300");
}

// Windows takes the user's code page from the thread's locale, not from the environment; the
// Windows build's tests (tests/win32) set the thread's locale instead.
#ifndef _WIN32
TEST(DecodeAnsi, FollowsTheUsersLocale) {
    const std::string shiftJis =
        "plot_style{\n0{\ndescription=\"\x93\xFA\x96\x7B\x8C\xEA \xB1\n}\n}\n";
    CPlotStyleTable table;
    {
        dovadude_test::ScopedEnv lcAll("LC_ALL", nullptr);
        dovadude_test::ScopedEnv lcType("LC_CTYPE", nullptr);
        dovadude_test::ScopedEnv lang("LANG", "ja_JP.UTF-8");
        EXPECT_EQ(CurrentAnsiCodePage(), 932u);
        table.ParseText(shiftJis.c_str());
    }
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    // 日本語 and a half-width katakana A.
    EXPECT_EQ(table.m_arrStyles[0].m_strDescription, u"\u65E5\u672C\u8A9E \uFF71");

    dovadude_test::ScopedEnv lcAll("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(CurrentAnsiCodePage(), 1252u);
    table.ParseText(shiftJis.c_str());
    EXPECT_EQ(table.m_arrStyles[0].m_strDescription, u"\u201C\u00FA\u2013{\u0152\u00EA \u00B1");
}
#endif

// On Windows MultiByteToWideChar itself decodes broken sequences: it takes a lead byte together
// with the byte after it, a line break included, and gives the page's default character. Lines
// are cut before they are decoded, so the parse keeps every line all the same (tests/win32).
#ifndef _WIN32
TEST(DecodeAnsi, BrokenMultiByteSequencesDoNotSwallowLineBreaks) {
    // A lead byte right before a line break, and one at the very end.
    EXPECT_EQ(DecodeAnsi("a\x93\nb\x93", 932), u"a\u30FB\nb\u30FB");
    EXPECT_EQ(DecodeAnsi("a\x81\rb", 936), u"a?\rb");
}
#endif
