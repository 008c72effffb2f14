/*
 * Checks the executable's compiled resources against what the program expects, reading their raw
 * bytes. The dialog is compared field by field with the shared dialog template, using the styles
 * and classes the TemplateStyles.h helpers derive from it. The icon group must hold exactly the
 * expected set of sizes and colour depths. The version block must carry the expected numbers, file
 * type and strings. ResourceBytes finds each resource, and CTemplateReader walks its bytes in the
 * order the resource format lays them out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

#include "DialogTemplate.h"
#include "Resource.h"
#include "TemplateStyles.h"
#include "Win32Text.h"
#include "Win32Ui.h"

namespace {

// Looks in the running executable, since the module is null; gives back a null pointer and zero
// size when the resource is missing, so callers can assert on the pointer.
std::pair<const unsigned char*, DWORD> ResourceBytes(int id, LPCWSTR type) {
    const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (found == nullptr)
        return {nullptr, 0};
    const HGLOBAL loaded = ::LoadResource(nullptr, found);
    return {static_cast<const unsigned char*>(::LockResource(loaded)),
            ::SizeofResource(nullptr, found)};
}

// Reads a DLGTEMPLATEEX and its DLGITEMTEMPLATEEX entries.
class CTemplateReader {
public:
    explicit CTemplateReader(const unsigned char* data) : m_base(data), m_pos(data) {}

    // memcpy rather than a cast, because fields inside a resource need not sit on their type's
    // alignment; each call moves the cursor past what it read.
    template <class T> T Read() {
        T value;
        std::memcpy(&value, m_pos, sizeof value);
        m_pos += sizeof value;
        return value;
    }
    // A string or, after 0xFFFF, an ordinal (given back as "#<number>").
    std::wstring ReadNameOrOrdinal() {
        // For example, the words 0xFFFF 0x0080 come back as "#128", a single 0 comes back as an
        // empty string, and any other first word starts a zero-terminated string.
        const WORD first = Read<WORD>();
        if (first == 0)
            return {};
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(Read<WORD>());
        // The first word was already a character of the string, so the cursor steps back before
        // reading it.
        m_pos -= sizeof(WORD);
        return ReadString();
    }
    std::wstring ReadString() {
        std::wstring text;
        for (WORD ch = Read<WORD>(); ch != 0; ch = Read<WORD>())
            text += static_cast<wchar_t>(ch);
        return text;
    }
    // Alignment is counted from the start of the resource, not from the address, because every
    // item entry starts on a four-byte offset within the template.
    void AlignToDword() {
        while ((m_pos - m_base) % 4 != 0)
            ++m_pos;
    }

private:
    const unsigned char* m_base;
    const unsigned char* m_pos;
};

// Window class names ignore letter case; resource compilers write the system's classes as
// atoms or as names.
bool SameClass(const std::wstring& written, std::wstring_view expected) {
    // Maps the system class atoms to their names, so that both spellings a resource compiler may
    // write compare equal to the expected name.
    const std::wstring name = written == L"#128"   ? L"Button"
                              : written == L"#129" ? L"Edit"
                              : written == L"#130" ? L"Static"
                                                   : written;
    // The final TRUE makes the comparison ignore case, so "BUTTON" matches "Button".
    return ::CompareStringOrdinal(name.c_str(), -1, std::wstring(expected).c_str(), -1, TRUE) ==
           CSTR_EQUAL;
}

} // namespace

// The resource script's dialog is the shared template, field by field.
TEST(Win32Resources, DialogIsTheSharedTemplate) {
    const ui::DialogTemplate& expected = ui::DovadudeDialogTemplate;
    const auto [data, size] = ResourceBytes(expected.m_nId, MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    ASSERT_NE(data, nullptr);
    CTemplateReader reader(data);
    // The header fields must be read in this exact order; one read too many or too few shifts
    // every later comparison.
    EXPECT_EQ(reader.Read<WORD>(), 1);      // dlgVer
    EXPECT_EQ(reader.Read<WORD>(), 0xFFFF); // signature: DLGTEMPLATEEX
    reader.Read<DWORD>();                   // helpID
    EXPECT_EQ(reader.Read<DWORD>(), win32_test::DialogExStyle(expected));
    EXPECT_EQ(reader.Read<DWORD>(), win32_test::DialogStyle(expected));
    const WORD count = reader.Read<WORD>();
    // A fatal check: with a different count, the item loop below would read past the last entry.
    ASSERT_EQ(count, expected.m_controls.size());
    const short x = reader.Read<short>(), y = reader.Read<short>();
    const short cx = reader.Read<short>(), cy = reader.Read<short>();
    EXPECT_EQ((std::vector<int>{x, y, cx, cy}),
              (std::vector<int>{expected.m_rect.x, expected.m_rect.y, expected.m_rect.cx,
                                expected.m_rect.cy}));
    EXPECT_EQ(reader.ReadNameOrOrdinal(), L""); // no menu
    EXPECT_EQ(reader.ReadNameOrOrdinal(), L""); // the dialog manager's own window class
    // The caption is always a string, never an ordinal.
    EXPECT_EQ(reader.ReadString(), win32::WideString(expected.m_strCaption));
    EXPECT_EQ(reader.Read<WORD>(), expected.m_nFontPointSize);
    EXPECT_EQ(reader.Read<WORD>(), expected.m_nFontWeight);
    // The italic flag and the character set are one byte each, so the face name that follows
    // starts right after them.
    EXPECT_EQ(reader.Read<BYTE>(), 0); // not italic
    reader.Read<BYTE>();               // character set
    EXPECT_EQ(reader.ReadString(), win32::WideString(expected.m_strFontFace));

    for (const ui::ControlTemplate& control : expected.m_controls) {
        SCOPED_TRACE(std::string(control.m_strName));
        // Each item entry starts aligned, while the face name or the previous item may end on any
        // two-byte offset.
        reader.AlignToDword();
        reader.Read<DWORD>(); // helpID
        // The item's extended style, expected to be none.
        EXPECT_EQ(reader.Read<DWORD>(), 0u);
        EXPECT_EQ(reader.Read<DWORD>(), win32_test::ControlStyle(control));
        const short itemX = reader.Read<short>(), itemY = reader.Read<short>();
        const short itemCx = reader.Read<short>(), itemCy = reader.Read<short>();
        EXPECT_EQ((std::vector<int>{itemX, itemY, itemCx, itemCy}),
                  (std::vector<int>{control.m_rect.x, control.m_rect.y, control.m_rect.cx,
                                    control.m_rect.cy}));
        // The identifier is a DWORD in the extended item format, so it is read whole and compared
        // as an int.
        EXPECT_EQ(static_cast<int>(reader.Read<DWORD>()), control.m_nId);
        EXPECT_TRUE(
            SameClass(reader.ReadNameOrOrdinal(), win32_test::ControlClass(control.m_kind)));
        EXPECT_EQ(reader.ReadNameOrOrdinal(), win32::WideString(control.m_strText));
        // Skips the item's creation data by its byte count, so that the next alignment starts from
        // the right place.
        const WORD extra = reader.Read<WORD>();
        for (WORD i = 0; i < extra; ++i)
            reader.Read<BYTE>();
    }
}

TEST(Win32Resources, IconHasEverySizeInSixteenTwoHundredFiftySixAndTrueColours) {
    const auto [data, size] =
        ResourceBytes(IDR_MAINFRAME, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_NE(data, nullptr);
    CTemplateReader reader(data);
    // The reserved first word of the icon group header.
    reader.Read<WORD>();
    EXPECT_EQ(reader.Read<WORD>(), 1); // icons, not cursors
    const WORD count = reader.Read<WORD>();
    std::set<std::pair<int, int>> images; // size, bits per pixel
    for (WORD i = 0; i < count; ++i) {
        // Each group entry is 14 bytes: four bytes, two words, a DWORD and the word id, read here
        // in that order.
        const BYTE width = reader.Read<BYTE>();
        const BYTE height = reader.Read<BYTE>();
        reader.Read<BYTE>(); // colour count
        reader.Read<BYTE>();
        reader.Read<WORD>(); // planes
        const WORD bits = reader.Read<WORD>();
        reader.Read<DWORD>(); // bytes
        reader.Read<WORD>();  // id
        EXPECT_EQ(width, height);
        // A width byte of 0 stands for 256, so the largest image is stored as 0.
        images.insert({width == 0 ? 256 : width, bits});
    }
    // Four sides times three depths, plus 256 at 32 bits, gives 13 entries.
    std::set<std::pair<int, int>> expected{{256, 32}};
    for (int side : {16, 24, 32, 48})
        for (int bits : {4, 8, 32})
            expected.insert({side, bits});
    EXPECT_EQ(images, expected);
    // The set drops duplicates, so comparing the raw count with 13 also rules out a size and depth
    // listed twice.
    EXPECT_EQ(count, expected.size());
    // Also checks that the system itself can load the icon from the group.
    EXPECT_NE(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)), nullptr);
}

TEST(Win32Resources, VersionInformation) {
    const std::wstring exe = win32::WideString(CWin32Ui::ExecutablePath());
    DWORD ignored = 0;
    // A size of zero means there is no version resource, and the empty-vector assert stops the
    // test there.
    std::vector<unsigned char> info(::GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(
        ::GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" returns the fixed-size block with the numeric versions and flags.
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // Only the flag bits that the mask marks valid count; all of them must be clear.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);

    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"CompanyName", L"Dezeziri"},
        {L"ProductName", L"Dovadude"},
        {L"FileDescription", L"Dovadude"},
        {L"OriginalFilename", L"Dovadude.exe"},
    };
    for (const auto& [key, value] : texts) {
        // The string table block is named by language and code page; each key is appended after
        // its name.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        wchar_t* text = nullptr;
        ASSERT_TRUE(
            ::VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
            << query.size();
        EXPECT_EQ(std::wstring(text), value);
    }
}
