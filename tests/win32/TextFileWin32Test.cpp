/*
 * Tests the Windows side of CTextFile against real files in a temporary folder. One test checks
 * that system failures come back as the causes the user reads, from both Open and OpenReplacing,
 * and that failed opens leave nothing behind. The other checks that writing to an existing longer
 * file leaves only the new bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "TextFile.h"
#include "Win32TestFiles.h"
#include "Win32Text.h"

namespace {

// Opens through the same entry point the export uses; the user's name and the system path are the
// same string here.
FileErrorCause OpenForExport(const std::filesystem::path& path) {
    CTextFile file;
    return file.Open(win32::U16String(path.wstring()), path);
}

} // namespace

TEST(Win32TextFile, SystemErrorsBecomeTheCausesTheUserReads) {
    CTempFolder folder;
    const auto held = folder.Write(L"held.csv", {'x'});
    // Opening with a share mode of 0 keeps the file held, so any other open of it fails for as
    // long as the handle lives.
    CHandle holder(::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.Valid());

    struct Case {
        const char* name;
        std::filesystem::path path;
        FileErrorCause cause;
    };
    // The 260-character name reaches kMaxPathLength, so it is refused as BadPath before the system
    // is asked.
    const Case cases[] = {
        {"missing folder", folder.Path() / L"no folder" / L"out.csv", FileErrorCause::BadPath},
        {"invalid name", folder.Path() / L"a<b.csv", FileErrorCause::BadPath},
        {"260 characters", folder.Path() / std::wstring(260, L'x'), FileErrorCause::BadPath},
        {"a folder", folder.Path(), FileErrorCause::AccessDenied},
        {"held without sharing", held, FileErrorCause::SharingViolation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenForExport(c.path), c.cause);
        // Replacing is refused for the same cause, before anything is written.
        CTextFile replacing;
        EXPECT_EQ(replacing.OpenReplacing(win32::U16String(c.path.wstring()), c.path), c.cause);
        // A refused replacement must not have started a temporary file.
        EXPECT_TRUE(replacing.PendingPath().empty());
    }
    // After every case, the folder must hold only the held file, which shows that no failed open
    // created a file or a temporary one.
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{L"held.csv"});
}

TEST(Win32TextFile, ReplacesAnExistingFileWithExactlyTheBytesWritten) {
    CTempFolder folder;
    // The existing file is longer than what is written, so any bytes left over from it would show
    // in the comparison below.
    const auto path = folder.Write(L"out.csv", std::vector<unsigned char>(5000, 'x'));
    CTextFile file;
    ASSERT_EQ(file.Open(win32::U16String(path.wstring()), path), FileErrorCause::None);
    EXPECT_TRUE(file.WriteString("a,\r\n"));
    EXPECT_TRUE(file.WriteString("b,\r\n"));
    EXPECT_TRUE(file.Close());
    std::ifstream in(path, std::ios::binary);
    // Reads in binary so the "\r\n" pairs are compared as written, with no translation.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a,\r\nb,\r\n");
}
