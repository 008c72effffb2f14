/*
 * Tests the two plot style loaders, which take bytes in memory or a path, against good files and
 * many kinds of broken ones. Each case checks the LoadOutcome, the LoadDamage reason written
 * through the optional pointer, and that a table filled beforehand stays unchanged unless the load
 * succeeds. Files come from sample::MakeFile, a 60-byte header followed by a zlib body. Here 59
 * bytes give NoHeader and 60 give DataEndsEarly, and the helpers below splice other bodies behind
 * that header. Further tests cover the parse ending at the first NUL or where inflation ends, the
 * fixed message texts, and number parsing under a comma-decimal locale.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "TestEnvironment.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using plotstyle::LoadDamage;
using plotstyle::LoadOutcome;
using plotstyle::LoadPlotStyleBytes;
using plotstyle::LoadPlotStyleFile;
namespace fs = std::filesystem;

namespace {

// One style named Only with color 255, plus the lineweight display units set to 0. Most cases
// below use it as the body.
const std::string kSmallText = "custom_lineweight_display_units=0\n"
                               "plot_style{\n 0{\n  name=\"Only\n  color=255\n }\n}\n";

// A table with content, to show that a failed load leaves it alone.
CPlotStyleTable PreviousTable() {
    CPlotStyleTable table;
    // The previous table sets a flag, a style and a custom lineweight, so any partial overwrite by
    // a refused load makes it differ from its copy.
    table.ParseText("aci_table_available=TRUE\nplot_style{\n0{\nname=\"previous\n}\n}\n"
                    "custom_lineweight_table{\n0=0.25\n}\n");
    return table;
}

// The header of `file` followed by another body.
std::vector<unsigned char> WithBody(const std::vector<unsigned char>& file,
                                    std::initializer_list<unsigned char> prefix,
                                    const std::vector<unsigned char>& body) {
    std::vector<unsigned char> out;
    // The first 60 bytes are the header; the prefix and body replace whatever stream followed
    // them.
    for (std::size_t i = 0; i < 60; ++i)
        out.push_back(file[i]);
    for (unsigned char b : prefix)
        out.push_back(b);
    for (unsigned char b : body)
        out.push_back(b);
    return out;
}

// The size must not exceed bytes.size(); nothing here checks it.
std::vector<unsigned char> Prefix(const std::vector<unsigned char>& bytes, std::size_t size) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

std::vector<unsigned char> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A scratch directory per test, named from the run's random seed and the test's name. Whatever is
// at that path is removed before the directory is created, and again on destruction.
class TempDir {
public:
    TempDir() {
        m_path =
            fs::temp_directory_path() /
            ("dovadude-load-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    // A failed write is only a non-fatal expectation, and the path is returned either way, so the
    // case still runs and shows what the loader makes of it.
    fs::path Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        const fs::path path = m_path / name;
        EXPECT_TRUE(sample::WriteFile(path.string(), bytes));
        return path;
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

TEST(LoadPlotStyleBytes, Containers) {
    // A zlib stream is a 2-byte header, raw deflate data and a 4-byte Adler-32 trailer. The
    // raw-deflate and gzip cases below strip those parts off.
    std::vector<unsigned char> raw = sample::Compress(kSmallText);
    const std::vector<unsigned char> good = sample::MakeFile(kSmallText);
    std::vector<unsigned char> flipped = good;
    // For any file longer than 60 bytes, size / 2 + 30 is at least 60 and below the size. For
    // example, 120 bytes gives byte 90, so the flip always lands in the body.
    flipped[good.size() / 2 + 30] ^= 0x10;
    std::vector<unsigned char> badChecksum = good;
    // The last byte belongs to the Adler-32 trailer, so inflation itself succeeds and only the
    // checksum fails.
    badChecksum.back() ^= 1;
    const std::vector<unsigned char> deflate(raw.begin() + 2, raw.end() - 4);
    const std::vector<unsigned char> rawDeflate = WithBody(good, {}, deflate);
    // A gzip header: magic 1f 8b, method 8 (deflate), no flags, zero time and extra flags, and OS
    // byte 3. It is followed by deflate data without gzip's trailer.
    const std::vector<unsigned char> gzip =
        WithBody(good, {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3}, deflate);
    std::vector<unsigned char> trailingGarbage = good;
    trailingGarbage.push_back(0);

    // Each refused file also says which check it failed.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        LoadOutcome outcome;
        LoadDamage damage = LoadDamage::None;
    };
    constexpr LoadOutcome kLoaded = LoadOutcome::Loaded;
    constexpr LoadOutcome kRefused = LoadOutcome::NotPlotStyleTable;
    // With N = n the text fits exactly. For "N one short", n - 1 is one byte less than what
    // inflates, so the file is refused, while any larger N, up to 0xFFFFFFFF, loads.
    const std::uint32_t n = static_cast<std::uint32_t>(kSmallText.size());
    // clang-format off
    const Case cases[] = {
        {"well formed",             good,                                  kLoaded},
        {"any header bytes",        sample::MakeFile(kSmallText, {}, 0xA5), kLoaded},
        {"N larger than the text",  sample::MakeFile(kSmallText, n + 1000), kLoaded},
        {"N of 4294967295",         sample::MakeFile(kSmallText, 0xFFFFFFFFu), kLoaded},
        {"N one short",             sample::MakeFile(kSmallText, n - 1),   kRefused, LoadDamage::NotPlotStyleText},
        {"N of 0",                  sample::MakeFile(kSmallText, 0),       kRefused, LoadDamage::NotPlotStyleText},
        {"N of 0, empty text",      sample::MakeFile("", 0),               kLoaded},
        {"no bytes",                {},                                    kRefused, LoadDamage::NoHeader},
        {"59 bytes",                Prefix(good, 59),                      kRefused, LoadDamage::NoHeader},
        {"header only",             Prefix(good, 60),                      kRefused, LoadDamage::DataEndsEarly},
        {"61 bytes",                Prefix(good, 61),                      kRefused, LoadDamage::DataEndsEarly},
        {"truncated body",          Prefix(good, good.size() - 5),         kRefused, LoadDamage::DataEndsEarly},
        {"bit flip",                flipped,                               kRefused, LoadDamage::NotPlotStyleText},
        {"bad checksum",            badChecksum,                           kRefused, LoadDamage::NotPlotStyleText},
        {"raw deflate",             rawDeflate,                            kRefused, LoadDamage::NotPlotStyleText},
        {"gzip",                    gzip,                                  kRefused, LoadDamage::NotPlotStyleText},
        {"plain text body",         Bytes(std::string(60, 'h') + kSmallText), kRefused, LoadDamage::NotPlotStyleText},
        {"one byte",                {0x78},                                kRefused, LoadDamage::NoHeader},
        // zlib stops at the stream's end; what follows it is not inflated.
        {"bytes after the stream",  trailingGarbage,                       kLoaded},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlotStyleTable table = PreviousTable();
        const CPlotStyleTable before = table;
        // An exactly sized heap copy lets the address sanitizer see any read past the end.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        // No case here expects TooMuchMemory, so the check below shows that the loader writes a
        // damage value on every path, None included.
        LoadDamage damage = LoadDamage::TooMuchMemory;
        EXPECT_EQ(LoadPlotStyleBytes({exact.get(), c.bytes.size()}, table,
                                     plotstyle::UserAnsiCodePage, &damage),
                  c.outcome);
        EXPECT_EQ(damage, c.damage);
        // A successful load must replace the previous table, and a refused one must leave it equal
        // to its copy.
        if (c.outcome == LoadOutcome::Loaded)
            EXPECT_NE(table, before);
        else
            EXPECT_EQ(table, before);
    }
}

TEST(LoadPlotStyleBytes, ParsesExactlyTheInflatedBytesUpToTheFirstNul) {
    CPlotStyleTable table;
    const std::string withNul =
        kSmallText + std::string(1, '\0') + "plot_style{\n1{\nname=\"hidden\n";
    ASSERT_EQ(LoadPlotStyleBytes(sample::MakeFile(withNul), table), LoadOutcome::Loaded);
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    EXPECT_EQ(table.m_arrStyles[0].m_strName, u"Only");
    // The display units line comes before the NUL, so this confirms that the text up to it was
    // parsed.
    EXPECT_EQ(table.m_nLineweightDisplayUnits, 0);

    // A body that inflates to fewer bytes than N: the text ends where inflation ended, even
    // where the last line has no line break.
    const std::string cut = "plot_style{\n0{\nname=\"Tail";
    // N of 100000 is far above the text's length, so inflation ends first. The last line has no
    // line break and still yields the name Tail.
    ASSERT_EQ(LoadPlotStyleBytes(sample::MakeFile(cut, 100000), table), LoadOutcome::Loaded);
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    EXPECT_EQ(table.m_arrStyles[0].m_strName, u"Tail");
}

TEST(LoadPlotStyleBytes, EveryPrefixOfAGoodFileIsRefusedWithoutReadingPastIt) {
    const std::vector<unsigned char> good = sample::MakeFile(sample::ColorDependentText(8));
    // Lengths from 0 up to one short of the whole file cover the header, the zlib header, the body
    // and the trailer.
    for (std::size_t size = 0; size < good.size(); ++size) {
        // Zero bytes still get one allocated byte so the pointer is valid. For any other size the
        // copy is exact, and the sanitizer catches reads past it.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[size ? size : 1]);
        std::copy(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size), exact.get());
        CPlotStyleTable table;
        ASSERT_EQ(LoadPlotStyleBytes({exact.get(), size}, table), LoadOutcome::NotPlotStyleTable)
            << size;
    }
}

TEST(LoadPlotStyleFile, ReadsAFileAndGivesTheSameTableForEitherExtension) {
    TempDir dir;
    const std::vector<unsigned char> bytes = sample::MakeFile(sample::ColorDependentText(255));
    CPlotStyleTable ctb, stb;
    ASSERT_EQ(LoadPlotStyleFile(dir.Write("a.ctb", bytes), ctb), LoadOutcome::Loaded);
    ASSERT_EQ(LoadPlotStyleFile(dir.Write("a.stb", bytes), stb), LoadOutcome::Loaded);
    // Both extensions give equal tables, so the loader does not choose behaviour by extension.
    EXPECT_EQ(ctb, stb);
    EXPECT_EQ(ctb.m_arrStyles.GetSize(), 255u);
    EXPECT_EQ(ctb.m_arrCustomLineweights.GetSize(), 27u);
    EXPECT_EQ(ctb.m_bAciTableAvailable, 1);
    // Loading twice gives the same table, not a doubled one.
    ASSERT_EQ(LoadPlotStyleFile(dir.Path() / "a.ctb", ctb), LoadOutcome::Loaded);
    EXPECT_EQ(ctb, stb);
}

TEST(LoadPlotStyleFile, FilesThatCannotBeReadGiveTheirMessageAndLeaveTheTable) {
    TempDir dir;
    struct Case {
        std::string name;
        fs::path path;
        LoadOutcome outcome;
        LoadDamage damage = LoadDamage::None;
    };
    // A file of zero bytes opens but fails at the mapping step. A single byte reaches the header
    // check and fails it.
    std::vector<Case> cases = {
        {"missing", dir.Path() / "missing.ctb", LoadOutcome::CannotOpen},
        {"directory", dir.Path(), LoadOutcome::CannotOpen},
        {"empty", dir.Write("empty.ctb", {}), LoadOutcome::CannotCreateMapping},
        {"one byte", dir.Write("one.ctb", {1}), LoadOutcome::NotPlotStyleTable,
         LoadDamage::NoHeader},
    };
#ifndef _WIN32
    const fs::path fifo = dir.Path() / "fifo.ctb";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({"fifo without a writer", fifo, LoadOutcome::CannotOpen});
    // /dev/zero is a character device, and it is refused when opened rather than read without end.
    cases.push_back({"character device", "/dev/zero", LoadOutcome::CannotOpen});
    fs::create_symlink(dir.Path() / "nowhere", dir.Path() / "dangling.ctb");
    cases.push_back({"dangling link", dir.Path() / "dangling.ctb", LoadOutcome::CannotOpen});
    // A sparse file of 5 GiB is refused without reading it.
    const fs::path huge = dir.Write("huge.ctb", sample::MakeFile(kSmallText));
    // Truncating extends the file sparsely to 5 GiB. Where the filesystem cannot do that, the case
    // is left out.
    if (::truncate(huge.c_str(), 5LL << 30) == 0)
        cases.push_back({"5 GiB", huge, LoadOutcome::NotPlotStyleTable, LoadDamage::TooMuchMemory});
    // The loopback device has no link speed: the kernel opens this file and fails the read.
    if (fs::exists("/sys/class/net/lo/speed"))
        cases.push_back({"read fails", "/sys/class/net/lo/speed", LoadOutcome::CannotMapView});
    // Root ignores permission bits, so the no-permission case runs only for other users.
    if (::getuid() != 0) {
        const fs::path locked = dir.Write("locked.ctb", sample::MakeFile(kSmallText));
        fs::permissions(locked, fs::perms::none);
        cases.push_back({"no permission", locked, LoadOutcome::CannotOpen});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlotStyleTable table = PreviousTable();
        const CPlotStyleTable before = table;
        // None of these cases expects DataEndsEarly, so each failure path must overwrite the
        // preset value.
        LoadDamage damage = LoadDamage::DataEndsEarly;
        EXPECT_EQ(LoadPlotStyleFile(c.path, table, plotstyle::UserAnsiCodePage, &damage),
                  c.outcome);
        EXPECT_EQ(damage, c.damage);
        EXPECT_EQ(table, before);
    }
}

TEST(LoadOutcomeMessage, FixedTexts) {
    EXPECT_EQ(plotstyle::LoadOutcomeMessage(LoadOutcome::CannotOpen),
              u"Could not open file to read.");
    EXPECT_EQ(plotstyle::LoadOutcomeMessage(LoadOutcome::CannotCreateMapping),
              u"Could not create file mapping object.");
    EXPECT_EQ(plotstyle::LoadOutcomeMessage(LoadOutcome::CannotMapView),
              u"Could not map view of file.");
    EXPECT_EQ(plotstyle::LoadOutcomeMessage(LoadOutcome::NotPlotStyleTable),
              u"The file is not a valid plot style table.");
    EXPECT_EQ(plotstyle::LoadOutcomeMessageUtf8(LoadOutcome::NotPlotStyleTable),
              "The file is not a valid plot style table.");
    // Loaded and LoadDamage::None have no message: both give empty strings.
    EXPECT_TRUE(plotstyle::LoadOutcomeMessage(LoadOutcome::Loaded).empty());

    EXPECT_EQ(plotstyle::LoadDamageReason(LoadDamage::NoHeader), "no plot style table header");
    EXPECT_EQ(plotstyle::LoadDamageReason(LoadDamage::DataEndsEarly),
              "the compressed data ends early");
    EXPECT_EQ(plotstyle::LoadDamageReason(LoadDamage::NotPlotStyleText),
              "the text is not a plot style table");
    EXPECT_EQ(plotstyle::LoadDamageReason(LoadDamage::TooMuchMemory),
              "the table needs more memory than allowed");
    EXPECT_TRUE(plotstyle::LoadDamageReason(LoadDamage::None).empty());
}

#ifndef _WIN32
TEST(LoadPlotStyleFile, NumbersReadTheSameUnderACommaDecimalLocale) {
    // setlocale returns null when the locale is not installed, and the test is then skipped.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (german == nullptr)
        GTEST_SKIP() << "de_DE.UTF-8 is not generated (scripts/setup does it)";
    // The C library itself now reads "0,5" and would stop at "0.5"'s full stop.
    EXPECT_EQ(std::strtod("0,5", nullptr), 0.5);
    CPlotStyleTable table;
    const std::string text =
        "plot_style{\n0{\nlinepattern_size=0.5\n}\n1{\nlinepattern_size=1,5\n}\n}\n"
        "custom_lineweight_table{\n0=0.35\n1=2.5e-1\n}\n";
    const auto outcome = LoadPlotStyleBytes(sample::MakeFile(text), table);
    // The C locale is restored before any ASSERT can return early, so later tests never run under
    // the German locale.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(outcome, LoadOutcome::Loaded);
    ASSERT_EQ(table.m_arrStyles.GetSize(), 2u);
    EXPECT_EQ(table.m_arrStyles[0].m_dLinepatternSize, 0.5);
    // "1,5" reads as 1.0, since the loader stops at the comma: it takes only the full stop as the
    // decimal mark, whatever the locale.
    EXPECT_EQ(table.m_arrStyles[1].m_dLinepatternSize, 1.0);
    // "2.5e-1" gives 0.25, so exponents are read as well.
    EXPECT_EQ(std::vector<double>(table.m_arrCustomLineweights.begin(),
                                  table.m_arrCustomLineweights.end()),
              (std::vector<double>{0.35, 0.25}));
}
#endif
