/*
 * Tests loading plot style files on Win32. Each test writes files into a temporary folder with
 * CTempFolder, then calls LoadPlotStyleFile and checks the LoadOutcome and the table it fills. The
 * cases cover a named mapping held open by another handle, the sharing modes others hold on the
 * file, whether the file can be deleted after each outcome, and a size that needs more than 32
 * bits.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "Win32TestFiles.h"

using plotstyle::LoadOutcome;
using plotstyle::LoadPlotStyleFile;

namespace {

std::vector<unsigned char> TableNamed(const std::string& name) {
    // Builds, through sample::MakeFile, the text of a table with a single style, numbered 0, that
    // carries the given name.
    return sample::MakeFile("plot_style{\n0{\nname=\"" + name + "\n}\n}\n");
}

std::u16string FirstName(const CPlotStyleTable& table) {
    // Yields empty text when nothing was loaded, so a failed load compares unequal to any expected
    // name instead of indexing an empty array.
    return table.m_arrStyles.GetSize() > 0 ? table.m_arrStyles[0].m_strName : u"";
}

// The file can be deleted: no handle, mapping or view of it is left open.
bool Deletable(const std::filesystem::path& file) {
    return ::DeleteFileW(file.c_str()) != FALSE;
}

} // namespace

TEST(Win32FileSource, LoadsTheFileItWasGivenWhateverMappingsOthersHold) {
    CTempFolder folder;
    const auto other = folder.Write(L"other.stb", TableNamed("Other"));
    const auto mine = folder.Write(L"mine.stb", TableNamed("Mine"));

    // Another program maps a file under the name such mappings were once created with.
    CHandle otherFile(::CreateFileW(other.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(otherFile.Valid());
    // This mapping stays open for the rest of the test, so the load of mine runs while a mapping
    // under that name exists; the result must still be mine's content, "Mine", not Other's.
    CHandle squatter(::CreateFileMappingW(otherFile.Get(), nullptr, PAGE_READONLY, 0, 0,
                                          L"CTBMappingObjectForRead"));
    ASSERT_TRUE(squatter.Valid());

    CPlotStyleTable table;
    ASSERT_EQ(LoadPlotStyleFile(mine, table), LoadOutcome::Loaded);
    EXPECT_EQ(FirstName(table), u"Mine");
}

TEST(Win32FileSource, OthersMayReadAlongButNotWrite) {
    CTempFolder folder;
    const auto file = folder.Write(L"shared.ctb", TableNamed("Shared"));
    struct Case {
        const char* name;
        DWORD access;
        DWORD share;
        LoadOutcome outcome;
    };
    // Each case keeps the file open with its access and share mode during the load; the outcomes
    // require the loader to fail when another holder has write access or grants no read sharing.
    const Case cases[] = {
        {"another reader", GENERIC_READ, FILE_SHARE_READ, LoadOutcome::Loaded},
        {"a writer that shares everything", GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, LoadOutcome::CannotOpen},
        {"a reader that shares nothing", GENERIC_READ, 0, LoadOutcome::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder closes at the end of each pass, so the cases never overlap.
        CHandle holder(::CreateFileW(file.c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder.Valid());
        CPlotStyleTable table;
        EXPECT_EQ(LoadPlotStyleFile(file, table), c.outcome);
    }
}

TEST(Win32FileSource, ReleasesTheFileOnEveryPath) {
    CTempFolder folder;
    struct Case {
        const wchar_t* name;
        std::vector<unsigned char> bytes;
        LoadOutcome outcome;
    };
    // A zero-length file cannot be mapped; three bytes map but are rejected as not a table.
    const Case cases[] = {
        {L"good.ctb", TableNamed("Good"), LoadOutcome::Loaded},
        {L"empty.ctb", {}, LoadOutcome::CannotCreateMapping},
        {L"short.ctb", {1, 2, 3}, LoadOutcome::NotPlotStyleTable},
    };
    for (const Case& c : cases) {
        const auto file = folder.Write(c.name, c.bytes);
        SCOPED_TRACE(file.string());
        CPlotStyleTable table;
        EXPECT_EQ(LoadPlotStyleFile(file, table), c.outcome);
        EXPECT_TRUE(Deletable(file));
    }
}

TEST(Win32FileSource, RefusesFilesOfFourGibibytesOrMore) {
    CTempFolder folder;
    const auto file = folder.Write(L"huge.ctb", TableNamed("Huge"));
    {
        // Sparse where the file system allows: nothing is written past the table.
        CHandle handle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(handle.Valid());
        DWORD ignored = 0;
        ::DeviceIoControl(handle.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored,
                          nullptr);
        LARGE_INTEGER size{};
        // The new size is 4,294,967,396 bytes; its low 32 bits alone would read as 100.
        size.QuadPart = (LONGLONG{1} << 32) + 100; // low 32 bits: a small, loadable file
        ASSERT_TRUE(::SetFilePointerEx(handle.Get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(handle.Get()));
    }
    // The inner scope has closed the writing handle, which shared nothing, so the load can open
    // the file.
    CPlotStyleTable table;
    EXPECT_EQ(LoadPlotStyleFile(file, table), LoadOutcome::NotPlotStyleTable);
    EXPECT_TRUE(table.m_arrStyles.GetSize() == 0);
    EXPECT_TRUE(Deletable(file));
}
