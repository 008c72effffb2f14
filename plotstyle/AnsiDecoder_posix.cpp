#include "AnsiDecoder.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace plotstyle {

namespace {

const char* IconvName(unsigned codePage) {
    switch (codePage) {
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    default:
        return "CP1252";
    }
}

bool IsMultiByte(unsigned codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

class CIconv {
public:
    explicit CIconv(unsigned codePage) : m_cd(iconv_open("UTF-16LE", IconvName(codePage))) {}
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    ~CIconv() {
        if (Valid())
            iconv_close(m_cd);
    }
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

using SingleByteTable = std::array<char16_t, 256>;

// Each byte converted on its own; a byte the page leaves undefined keeps its own value as
// Windows does (0x81 in 1252 becomes U+0081). Converting byte by byte also keeps glibc from
// composing base letters with combining marks in 1255 and 1258, which Windows does not do.
SingleByteTable BuildSingleByteTable(unsigned codePage) {
    SingleByteTable table{};
    CIconv cd(codePage);
    for (unsigned byte = 0; byte < 256; ++byte) {
        table[byte] = static_cast<char16_t>(byte);
        if (!cd.Valid())
            continue;
        iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(byte);
        char* inPtr = &in;
        std::size_t inLeft = 1;
        char out[8];
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        if (iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            continue;
        iconv(cd.Get(), nullptr, nullptr, &outPtr, &outLeft); // flush a held base letter
        if (outPtr - out == 2)
            table[byte] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                static_cast<unsigned char>(out[1]) << 8);
    }
    return table;
}

const SingleByteTable& SingleByteTableFor(unsigned codePage) {
    static std::mutex mutex;
    static std::array<std::unique_ptr<SingleByteTable>, 16> tables; // 1250..1258, 874 at [15]
    const std::size_t slot = codePage == 874 ? 15 : codePage - 1250;
    std::lock_guard lock(mutex);
    if (!tables[slot])
        tables[slot] = std::make_unique<SingleByteTable>(BuildSingleByteTable(codePage));
    return *tables[slot];
}

// Converts the whole text in one call; false when any sequence in it is broken or cut off.
bool ConvertWhole(const CIconv& cd, std::string_view bytes, std::u16string& result) {
    // Every byte gives at most one UTF-16 unit in these pages.
    std::string out(bytes.size() * 2 + 8, '\0');
    char* inPtr = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0)
        return false;
    const std::size_t units = static_cast<std::size_t>(outPtr - out.data()) / 2;
    result.resize(units);
    for (std::size_t i = 0; i < units; ++i)
        result[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                          static_cast<unsigned char>(out[2 * i + 1]) << 8);
    return true;
}

// The one character of one or two bytes at the start of `bytes`, or nothing when they form none.
std::optional<char16_t> ConvertCharacter(const CIconv& cd, std::string_view bytes) {
    char out[8];
    char* inPtr = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0 || outPtr - out != 2)
        return std::nullopt;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                 static_cast<unsigned char>(out[1]) << 8);
}

std::u16string DecodeMultiByte(std::string_view bytes, unsigned codePage) {
    std::u16string result;
    CIconv cd(codePage);
    if (!cd.Valid()) {
        result.assign(bytes.begin(), bytes.end());
        return result;
    }
    if (ConvertWhole(cd, bytes, result))
        return result;
    // A broken or cut-off sequence somewhere: one character at a time. Where iconv fails it does
    // not always stop at the start of the sequence (glibc's CP949 goes past a bad pair), so the
    // place to go on from is counted here, not taken from iconv. A sequence of one or two bytes
    // that forms no character gives the page's default character, as Windows gives it (KATAKANA
    // MIDDLE DOT in 932, a question mark elsewhere), and the text goes on after its first byte,
    // so that a broken name never takes a line break with it.
    const char16_t replacement = codePage == 932 ? u'\x30FB' : u'?';
    result.clear();
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::optional<char16_t> character = ConvertCharacter(cd, bytes.substr(pos, 1));
        std::size_t length = 1;
        if (!character && pos + 1 < bytes.size()) {
            character = ConvertCharacter(cd, bytes.substr(pos, 2));
            length = 2;
        }
        result.push_back(character ? *character : replacement);
        pos += character ? length : 1;
    }
    return result;
}

} // namespace

unsigned CurrentAnsiCodePage() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return AnsiCodePageForLocale(value);
    }
    return 1252;
}

std::u16string DecodeAnsi(std::string_view bytes, unsigned codePage) {
    if (!IsSupportedAnsiCodePage(codePage))
        codePage = 1252;
    if (IsMultiByte(codePage))
        return DecodeMultiByte(bytes, codePage);
    const SingleByteTable& table = SingleByteTableFor(codePage);
    std::u16string result(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        result[i] = table[static_cast<unsigned char>(bytes[i])];
    return result;
}

} // namespace plotstyle
