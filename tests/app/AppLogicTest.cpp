/*
 * Tests the application's logic apart from any window: dialog unit arithmetic and control layout,
 * command-line reading, copied text, file error messages, CTextFile on a real file system, cutting
 * of shown text, stored and fitted column widths, and side-by-side cell marks. Most tests are
 * tables of cases checked in a loop, with SCOPED_TRACE naming the failing case. TempDir gives each
 * file test its own folder and removes it afterwards. The file tests use mkdtemp, mkfifo and
 * /dev/full, so they need a POSIX system.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ColumnWidths.h"
#include "Comparison.h"
#include "CopiedText.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "DovadudeApp.h"
#include "ListCells.h"
#include "Resource.h"
#include "TextFile.h"

namespace fs = std::filesystem;

namespace {

// Binary mode, so "\r\n" and zero bytes are compared exactly as they were written.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class TempDir {
public:
    TempDir() {
        // mkdtemp creates the folder and rewrites the six X's inside the buffer, which is why a
        // mutable string is passed through data().
        std::string name = (fs::temp_directory_path() / "dovadude-app-XXXXXX").string();
        m_path = ::mkdtemp(name.data());
    }
    // remove_all also deletes whatever a test left inside, such as the FIFO and the written files.
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

TEST(DialogUnits, ConvertAsTheSystemDoes) {
    struct Case {
        int number, numerator, denominator, expected;
    };
    // clang-format off
    const Case cases[] = {
        {435, 6, 4, 653},   // 652.5 rounds up
        {-7,  6, 4, -11},   // and half away from zero below 0
        {267, 13, 8, 434},  // 433.875
        {14,  13, 8, 23},   // 22.75
        {8,   96, 72, 11},  // 10.67
        {5,   1,  0, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.number << " * " << c.numerator << " / " << c.denominator);
        // The last case shows that a zero denominator yields -1 rather than a division.
        EXPECT_EQ(ui::MulDiv(c.number, c.numerator, c.denominator), c.expected);
    }

    // The 52 letters' width, halved from its 26th and rounded.
    EXPECT_EQ(ui::AverageCharWidth(311), 6);
    // 285 and 286 straddle the rounding point: 286 / 26 = 11, and half of that is 5.5, which
    // rounds up to 6; 285 stays just below and gives 5.
    EXPECT_EQ(ui::AverageCharWidth(285), 5);
    EXPECT_EQ(ui::AverageCharWidth(286), 6);

    // 8 points at 96 and 120 dots per inch, and the dialog at 6 x 13 base units.
    EXPECT_EQ(ui::PointsToPixels(8, 96), 11);
    // 8 * 96 / 72 = 10.67 gives 11; 8 * 120 / 72 = 13.33 gives 13.
    EXPECT_EQ(ui::PointsToPixels(8, 120), 13);
    const ui::DialogBaseUnits units{6, 13};
    EXPECT_EQ(ui::DialogUnitsToPixels(ui::DovadudeDialogTemplate.m_rect, units),
              (ui::PixelRect{0, 0, 741, 468}));
    // 50 * 6 / 4 = 75 and 14 * 13 / 8 = 22.75, which rounds to 23; this is the Close button's
    // rectangle in the next test.
    EXPECT_EQ(ui::DialogUnitsToPixels({435, 267, 50, 14}, units),
              (ui::PixelRect{653, 434, 75, 23}));
}

// The name is the last component after either kind of separator, up to its last dot. Dots in
// folder names are ignored, so "run.me.bin" gives "run.me".
TEST(DovadudeApp, NameIsTheExecutableWithoutExtension) {
    struct Case {
        std::u16string_view path, name;
    };
    // clang-format off
    const Case cases[] = {
        {u"/usr/bin/dovadude",              u"dovadude"},
        {u"C:\\Program Files\\Dovadude.exe", u"Dovadude"},
        {u"/opt/dova.dude/run.me.bin",      u"run.me"},
        {u"dovadude",                       u"dovadude"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(AppNameFromExecutablePath(c.path), c.name);
}

// The window at the template's size, larger and smaller: the list fills the middle, Browse and
// Output keep to the top-right corner, Contact us and Close to the bottom-right one, the path
// field stretches; below the template's size nothing moves.
TEST(DialogUnits, ControlsFollowTheWindowsEdges) {
    const ui::DialogBaseUnits units{6, 13}; // the template: 741 x 468 pixels
    // An unknown id yields an empty rectangle, so a missing control fails the comparisons instead
    // of stopping the test.
    const auto rectOf = [&](int id, int width, int height) {
        for (const ui::ControlTemplate& control : ui::DovadudeDialogTemplate.m_controls)
            if (control.m_nId == id)
                return ui::ControlRectForClient(control, ui::DovadudeDialogTemplate, units, width,
                                                height);
        return ui::PixelRect{};
    };
    struct Case {
        int id;
        // Controls at the right edge move 200, those at the bottom move 100, and stretching
        // controls grow by those amounts.
        ui::PixelRect atTemplate, grown; // grown: 200 wider, 100 taller
    };
    // clang-format off
    const Case cases[] = {
        {IDCANCEL,           {653, 434,  75,  23}, {853, 534,  75,  23}},
        {IDC_STATIC,         { 11,  16,  45,  13}, { 11,  16,  45,  13}},
        {IDC_EDIT_PATH,      { 66,  11, 468,  23}, { 66,  11, 668,  23}},
        {IDC_BUTTON_BROWSE,  {557,  11,  75,  23}, {757,  11,  75,  23}},
        {IDC_BUTTON_OUTPUT,  {656,  11,  75,  23}, {856,  11,  75,  23}},
        {IDC_LIST_STYLES,    { 11,  55, 720, 349}, { 11,  55, 920, 449}},
        {IDC_BUTTON_CONTACT, {519, 434,  99,  23}, {719, 534,  99,  23}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rectOf(c.id, 741, 468), c.atTemplate);
        EXPECT_EQ(rectOf(c.id, 941, 568), c.grown);
        // A window smaller than the template lays out exactly as at the template's size.
        EXPECT_EQ(rectOf(c.id, 500, 300), c.atTemplate);
        // Wider only: nothing moves down.
        const ui::PixelRect wider = rectOf(c.id, 941, 300);
        EXPECT_EQ(wider.y, c.atTemplate.y);
        EXPECT_EQ(wider.cy, c.atTemplate.cy);
    }
}

TEST(DovadudeApp, FileArgumentIsTheFirstWordThatIsNoOption) {
    // Options named here take the next word as their value, so in "-style fusion" both words are
    // skipped. "-style=fusion" carries its value inline. "--" ends the options, a lone "-" counts
    // as a file, an empty word is skipped, and a trailing "-style" leaves no file.
    constexpr std::u16string_view kWithValue[] = {u"style", u"platform"};
    struct Case {
        std::vector<std::u16string> words;
        std::optional<std::u16string> file;
    };
    // clang-format off
    const Case cases[] = {
        {{},                                             std::nullopt},
        {{u"office.ctb"},                                u"office.ctb"},
        {{u"office.ctb", u"other.stb"},                  u"office.ctb"},
        {{u"-reverse", u"office.ctb"},                   u"office.ctb"},
        {{u"-style", u"fusion", u"office.ctb"},           u"office.ctb"},
        {{u"--style", u"fusion", u"office.ctb"},          u"office.ctb"},
        {{u"-style=fusion", u"office.ctb"},              u"office.ctb"},
        {{u"-platform", u"offscreen"},                   std::nullopt},
        {{u"-style"},                                    std::nullopt},
        {{u"--", u"-odd name.ctb"},                      u"-odd name.ctb"},
        {{u"-", u"office.ctb"},                          u"-"},
        {{u"", u"office.ctb"},                           u"office.ctb"},
        {{u"C:\\Plot Styles\\office.ctb"},               u"C:\\Plot Styles\\office.ctb"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.size());
        EXPECT_EQ(FileArgument(c.words, kWithValue), c.file);
    }
}

// Help counts after a file ("office.ctb -h") but not after "--", and not as the value of "-style".
// With both requests, the version wins. A single dash ("-version") or a longer word ("--helpme")
// is not a request.
TEST(DovadudeApp, HelpAndVersionOnlyAsOptionsBeforeTheFiles) {
    constexpr std::u16string_view kWithValue[] = {u"style"};
    struct Case {
        std::vector<std::u16string> words;
        CommandLineRequest request;
    };
    using enum CommandLineRequest;
    // clang-format off
    const Case cases[] = {
        {{},                                       OpenWindow},
        {{u"office.ctb"},                          OpenWindow},
        {{u"--help"},                              ShowUsage},
        {{u"office.ctb", u"-h"},                   ShowUsage},
        {{u"/?"},                                  ShowUsage},
        {{u"--version", u"--help"},                ShowVersion},
        {{u"--", u"--help"},                       OpenWindow},
        {{u"-style", u"--help"},                   OpenWindow},
        {{u"--helpme"},                            OpenWindow},
        {{u"-version"},                            OpenWindow},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The case's index in the table.
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(RequestFromArguments(c.words, kWithValue), c.request);
    }
    EXPECT_EQ(VersionText(u"Dovadude"), u"Dovadude " DOVADUDE_VERSION u"\n");
    const std::u16string usage = UsageText(u"Dovadude", u"Qt's own options are ignored.\n");
    // Usage begins with the usage line and ends with the note the caller passes in.
    EXPECT_TRUE(usage.starts_with(u"Usage: Dovadude [FILE]\n"));
    EXPECT_TRUE(usage.ends_with(u"\nQt's own options are ignored.\n"));
}

TEST(CopiedText, TitlesThenRowsTabSeparatedWithNoTextSpillingOver) {
    const std::vector<std::u16string> titles{u"Name", u"Description", u"Color"};
    const std::vector<std::vector<std::u16string>> rows{
        {u"Walls", u"Cut\tand\r\nbeyond", u"18, 52, 86"},
        {u"", u"line\u2028sep\vtab\f", u"Use object color"},
    };
    // Tab, CR, LF, U+2028, vertical tab and form feed each become one space, so "\r\n" gives two
    // spaces and no cell can start a new column or row. An empty name leaves the row starting with
    // a tab.
    EXPECT_EQ(content::CopiedRowsText(titles, rows), u"Name\tDescription\tColor\n"
                                                     u"Walls\tCut and  beyond\t18, 52, 86\n"
                                                     u"\tline sep tab \tUse object color\n");
    // With no rows, only the title line remains.
    EXPECT_EQ(content::CopiedRowsText(titles, {}), u"Name\tDescription\tColor\n");
}

TEST(FileErrorText, EveryCauseWithThePath) {
    struct Case {
        FileErrorCause cause;
        std::u16string_view text;
    };
    // clang-format off
    const Case cases[] = {
        {FileErrorCause::None,             u""},
        {FileErrorCause::Generic,          u"An unknown error occurred while accessing /t/a.csv."},
        {FileErrorCause::FileNotFound,     u"/t/a.csv was not found."},
        {FileErrorCause::BadPath,          u"/t/a.csv contains an incorrect path."},
        {FileErrorCause::TooManyOpenFiles, u"Could not open /t/a.csv because there are too many open files."},
        {FileErrorCause::AccessDenied,     u"Access to /t/a.csv was denied."},
        {FileErrorCause::InvalidFile,      u"An incorrect file handle was associated with /t/a.csv."},
        {FileErrorCause::DirectoryFull,    u"Could not create /t/a.csv because the directory is full."},
        {FileErrorCause::HardwareIo,       u"Encountered a hardware I/O error while accessing /t/a.csv."},
        {FileErrorCause::SharingViolation, u"Encountered a sharing violation while accessing /t/a.csv."},
        {FileErrorCause::LockViolation,    u"Encountered a locking violation while accessing /t/a.csv."},
        {FileErrorCause::DiskFull,         u"Disk full while accessing /t/a.csv."},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cause));
        EXPECT_EQ(FileErrorText(c.cause, u"/t/a.csv"), c.text);
    }
    // A path that itself holds "%1" is not expanded again.
    EXPECT_EQ(FileErrorText(FileErrorCause::FileNotFound, u"%1"), u"%1 was not found.");
}

TEST(TextFile, ReplacesAnExistingFileWithExactlyTheBytesWritten) {
    TempDir dir;
    const fs::path path = dir.Path() / "out.csv";
    // The existing file is longer than what is written, so a writer that did not replace it would
    // leave x's behind, and the comparison would catch them.
    std::ofstream(path) << std::string(200000, 'x');

    // More than the writer buffers at once, and a zero byte, go out unchanged.
    std::string big(100000, 'a');
    // A zero byte early on checks that the length of the string is written, not its text up to the
    // first zero.
    big[5] = '\0';
    CTextFile file;
    ASSERT_EQ(file.Open(path.u16string(), path), FileErrorCause::None);
    EXPECT_TRUE(file.WriteString("head\r\n"));
    EXPECT_TRUE(file.WriteString(big));
    EXPECT_TRUE(file.WriteString("tail"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "head\r\n" + big + "tail");
}

TEST(TextFile, PathOf260UnitsIsRefusedBeforeTheSystemIsAsked) {
    TempDir dir;
    const std::u16string folder = dir.Path().u16string() + u"/";
    // The whole path is `length` UTF-16 units long. One unit below kMaxPathLength opens and
    // creates the file; at kMaxPathLength the result is BadPath.
    for (std::size_t length : {kMaxPathLength - 1, kMaxPathLength}) {
        SCOPED_TRACE(length);
        const std::u16string path = folder + std::u16string(length - folder.size(), u'n');
        CTextFile file;
        const FileErrorCause cause = file.Open(path, fs::path(path));
        EXPECT_EQ(cause, length < kMaxPathLength ? FileErrorCause::None : FileErrorCause::BadPath);
        // That no file exists shows the refusal came before any attempt to create it.
        EXPECT_EQ(fs::exists(fs::path(path)), length < kMaxPathLength);
    }
}

TEST(TextFile, OpenFailuresMapToTheirCauses) {
    TempDir dir;
    struct Case {
        const char* what;
        fs::path path;
        FileErrorCause cause;
    };
    // Failures that stay failures for root.
    const Case cases[] = {
        {"missing folder", dir.Path() / "missing" / "out.csv", FileErrorCause::BadPath},
        {"a directory", dir.Path(), FileErrorCause::AccessDenied},
        {"below a file", dir.Path() / "file" / "out.csv", FileErrorCause::BadPath},
        {"a FIFO nobody reads, without waiting for a reader", dir.Path() / "fifo",
         FileErrorCause::Generic},
    };
    std::ofstream(dir.Path() / "file") << "x";
    // A plain open for writing on a FIFO with no reader blocks, so this case would hang if Open
    // waited for a reader.
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTextFile file;
        EXPECT_EQ(file.Open(c.path.u16string(), c.path), c.cause);
    }
}

TEST(TextFile, WriteFailureOnAFullDiskShowsAtTheLatestOnClose) {
    CTextFile file;
    // /dev/full opens normally, but every write to it fails. Since writes may be buffered,
    // WriteString's result is not checked; Close must report the failure.
    ASSERT_EQ(file.Open(u"/dev/full", "/dev/full"), FileErrorCause::None);
    file.WriteString("line\r\n");
    EXPECT_FALSE(file.Close());
}

// A cell shows a long text's beginning and "…"; a pair of surrogates is never cut in half.
TEST(ShownText, KeepsTheBeginningOfALongText) {
    constexpr std::size_t limit = ui::kShownTextLimit;
    struct Case {
        std::u16string text;
        std::u16string shown;
    };
    const std::u16string full(limit, u'x');
    // The pair starts at limit - 1, so its low unit would fall past the limit. The expected result
    // drops the whole pair and shows limit - 1 x's and then the ellipsis.
    std::u16string pairAtTheCut(limit - 1, u'x');
    pairAtTheCut += u"\U0001F600";
    const Case cases[] = {
        {u"", u""},
        {full, full},
        {full + u"y", full + u"\u2026"},
        {pairAtTheCut + u"z", std::u16string(limit - 1, u'x') + u"\u2026"},
    };
    for (const Case& one : cases)
        EXPECT_EQ(ui::ShownText(one.text), one.shown) << one.text.size();
}

TEST(ColumnWidths, KeptWidthsReadBackOnlyWhenTheyAreWholeAndPlausible) {
    // 8 and 4000 are the accepted bounds; the cases below refuse 7 and 4001.
    const std::vector<int> widths{8, 120, 4000};
    EXPECT_EQ(ui::ParseColumnWidths(ui::FormatColumnWidths(widths), 3), widths);
    EXPECT_EQ(ui::FormatColumnWidths(widths), u"8,120,4000");
    // clang-format off
    for (const std::u16string_view text : {
             // Each text is refused: a wrong column count, an empty field, an out-of-range number,
             // a sign, a space, a letter, or a full-width digit.
             u"", u"120,120", u"120,120,120,120", // another number of columns
             u"120,,120", u"120,120,", u",120,120",
             u"120,7,120", u"120,4001,120", u"120,99999999999,120", // implausible
             u"120,-5,120", u"120, 80,120", u"120,8x,120", u"120,\uFF18,120"}) {
        // clang-format on
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(ui::ParseColumnWidths(text, 3), std::nullopt);
    }
}

TEST(ColumnWidths, FittedToTheWidestTextWithinTheLimitButNeverCuttingTheTitle) {
    // title, widest cell, limit, width
    EXPECT_EQ(ui::FittedColumnWidth(40, 90, 150), 90);
    EXPECT_EQ(ui::FittedColumnWidth(40, 900, 150), 150);
    EXPECT_EQ(ui::FittedColumnWidth(170, 900, 150), 170);
    EXPECT_EQ(ui::FittedColumnWidth(60, 0, 150), 60);
}

// Each side of a row of the side-by-side view: a style only in one table is marked added or
// removed on its side and missing on the other's, a changed cell only in its own column, a change
// no cell shows on the name, and every marked cell sets both colours so that it reads on any list.
TEST(SideBySide, CellLookFollowsTheRowAndItsChangedCells) {
    using ui::SideCellMark;
    // No position on the first side means the style is only in the second table.
    const compare::CRowPair added{compare::NoPosition, 0};
    const compare::CRowPair removed{0, compare::NoPosition};
    compare::CRowPair changed{0, 0};
    // Bit 4 marks column 4 alone as changed, so columns 3 and 0 stay unmarked.
    changed.m_nChangedCells = 1u << 4;
    const compare::CRowPair same{0, 0};
    compare::CRowPair unseen{0, 0};
    // Fields that differ with no changed cell mark only column 0.
    unseen.m_bFieldsDiffer = true;
    struct Case {
        const compare::CRowPair& m_row;
        std::size_t m_nColumn;
        SideCellMark m_first, m_second;
    };
    const Case cases[] = {
        {added, 0, SideCellMark::Missing, SideCellMark::Added},
        {removed, 4, SideCellMark::Removed, SideCellMark::Missing},
        {changed, 4, SideCellMark::Changed, SideCellMark::Changed},
        {changed, 3, SideCellMark::None, SideCellMark::None},
        {same, 4, SideCellMark::None, SideCellMark::None},
        {unseen, 0, SideCellMark::Unseen, SideCellMark::Unseen},
        {unseen, 4, SideCellMark::None, SideCellMark::None},
        {changed, 0, SideCellMark::None, SideCellMark::None},
    };
    for (const Case& c : cases)
        for (const bool second : {false, true}) {
            const ui::SideCellLook look = ui::SideCellLookOf(c.m_row, second, c.m_nColumn);
            EXPECT_EQ(look.m_mark, second ? c.m_second : c.m_first)
                << (&c - cases) << " second " << second;
            // Every marked cell gets a background colour and a description, and every mark other
            // than Missing also gets a text colour.
            EXPECT_EQ(look.m_nBackground.has_value(), look.m_mark != SideCellMark::None);
            EXPECT_EQ(look.m_nText.has_value(),
                      look.m_mark != SideCellMark::None && look.m_mark != SideCellMark::Missing);
            EXPECT_EQ(look.m_strDescription.empty(), look.m_mark == SideCellMark::None);
        }
    // The marks are told apart by their colours.
    EXPECT_NE(ui::SideCellLookOf(added, true, 0).m_nBackground,
              ui::SideCellLookOf(removed, false, 0).m_nBackground);
    // Here the added row on the first side is Missing, so Changed is compared with Missing.
    EXPECT_NE(ui::SideCellLookOf(changed, true, 4).m_nBackground,
              ui::SideCellLookOf(added, false, 0).m_nBackground);
}
