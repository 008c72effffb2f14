#include "AnsiDecoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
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

iconv_t AsIconv(void* handle) {
    return static_cast<iconv_t>(handle);
}

// What one or two bytes decode to on their own, for ConvertCharacter and for a lookup
// table: the UTF-16 unit, or one of these.
constexpr std::int32_t kNoCharacter = -1; // they form no character
constexpr std::int32_t kNotOneUnit = -2;  // they form something other than one UTF-16 unit

using ByteRow = std::array<std::int32_t, 256>;

std::int32_t CharacterCode(iconv_t cd, std::string_view bytes) {
    char out[8];
    char* inPtr = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0)
        return kNoCharacter;
    if (outPtr - out != 2)
        return kNotOneUnit;
    return static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8;
}

// The one character of one or two bytes at the start of `bytes`, or nothing when they form none.
std::optional<char16_t> ConvertCharacter(iconv_t cd, std::string_view bytes) {
    const std::int32_t code = CharacterCode(cd, bytes);
    return code >= 0 ? std::optional(static_cast<char16_t>(code)) : std::nullopt;
}

// The results of one multibyte page for every byte alone and every pair of bytes, filled a first
// byte at a time when a text first needs it, kept for the whole run and shared by every load.
struct PageTable {
    ByteRow m_single{};
    std::array<std::atomic<const ByteRow*>, 256> m_pairs{};
};

PageTable& PageTableFor(unsigned codePage, iconv_t cd) {
    static std::mutex mutex;
    static std::array<std::atomic<PageTable*>, 4> tables{}; // 932, 936, 949, 950
    std::atomic<PageTable*>& slot = tables[codePage == 932   ? 0
                                           : codePage == 936 ? 1
                                           : codePage == 949 ? 2
                                                             : 3];
    if (PageTable* table = slot.load(std::memory_order_acquire))
        return *table;
    std::lock_guard lock(mutex);
    if (PageTable* table = slot.load(std::memory_order_acquire))
        return *table;
    auto table = std::make_unique<PageTable>();
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char one = static_cast<char>(byte);
        table->m_single[byte] = CharacterCode(cd, std::string_view(&one, 1));
    }
    slot.store(table.get(), std::memory_order_release);
    return *table.release(); // kept for the whole run
}

const ByteRow& PairRow(PageTable& table, iconv_t cd, unsigned char first) {
    if (const ByteRow* row = table.m_pairs[first].load(std::memory_order_acquire))
        return *row;
    auto row = std::make_unique<ByteRow>();
    for (unsigned second = 0; second < 256; ++second) {
        const char two[2] = {static_cast<char>(first), static_cast<char>(second)};
        (*row)[second] = CharacterCode(cd, std::string_view(two, 2));
    }
    const ByteRow* expected = nullptr;
    if (table.m_pairs[first].compare_exchange_strong(expected, row.get(),
                                                     std::memory_order_acq_rel))
        return *row.release();
    return *expected; // another thread filled it first
}

} // namespace

CMultiByteConverter::CMultiByteConverter(unsigned codePage) : m_nCodePage(codePage) {
    const iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage));
    if (cd != reinterpret_cast<iconv_t>(-1))
        m_pHandle = cd;
}

CMultiByteConverter::~CMultiByteConverter() {
    if (m_pHandle != nullptr)
        iconv_close(AsIconv(m_pHandle));
}

std::size_t CMultiByteConverter::Decode(std::string_view bytes, char16_t* target) {
    if (m_pHandle == nullptr) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            target[i] = static_cast<char16_t>(bytes[i]);
        return bytes.size();
    }
    const iconv_t cd = AsIconv(m_pHandle);
    // The whole text in one call. Every byte gives at most one UTF-16 unit in these pages.
    m_strScratch.resize(bytes.size() * 2 + 8);
    char* inPtr = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = m_strScratch.data();
    std::size_t outLeft = m_strScratch.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
        inLeft == 0) {
        const std::size_t units =
            std::min(static_cast<std::size_t>(outPtr - m_strScratch.data()) / 2, bytes.size());
        for (std::size_t i = 0; i < units; ++i)
            target[i] =
                static_cast<char16_t>(static_cast<unsigned char>(m_strScratch[2 * i]) |
                                      static_cast<unsigned char>(m_strScratch[2 * i + 1]) << 8);
        return units;
    }
    // A broken or cut-off sequence somewhere: one character at a time. Where iconv fails it does
    // not always stop at the start of the sequence (glibc's CP949 goes past a bad pair), so the
    // place to go on from is counted here, not taken from iconv. A sequence of one or two bytes
    // that forms no character gives the page's default character, as Windows gives it (KATAKANA
    // MIDDLE DOT in 932, a question mark elsewhere), and the text goes on after its first byte,
    // so that a broken name never takes a line break with it.
    const char16_t replacement = m_nCodePage == 932 ? u'\x30FB' : u'?';
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::optional<char16_t> character = ConvertCharacter(cd, bytes.substr(pos, 1));
        std::size_t length = 1;
        if (!character && pos + 1 < bytes.size()) {
            character = ConvertCharacter(cd, bytes.substr(pos, 2));
            length = 2;
        }
        target[units++] = character ? *character : replacement;
        pos += character ? length : 1;
    }
    return units;
}

std::size_t CMultiByteConverter::DecodeQuickly(std::string_view bytes, char16_t* target) {
    if (m_pHandle == nullptr)
        return Decode(bytes, target);
    const iconv_t cd = AsIconv(m_pHandle);
    PageTable& table = PageTableFor(m_nCodePage, cd);
    // Decode's character-at-a-time reading, from the tables. Where the whole text converts, iconv
    // reads it the same way: a byte that forms a character alone is never the first of a pair.
    // Anything that is not one unit per character goes to Decode itself.
    const char16_t replacement = m_nCodePage == 932 ? u'\x30FB' : u'?';
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto first = static_cast<unsigned char>(bytes[pos]);
        std::int32_t code = table.m_single[first];
        std::size_t length = 1;
        if (code == kNoCharacter && pos + 1 < bytes.size()) {
            code = PairRow(table, cd, first)[static_cast<unsigned char>(bytes[pos + 1])];
            length = 2;
        }
        if (code == kNotOneUnit)
            return Decode(bytes, target);
        target[units++] = code >= 0 ? static_cast<char16_t>(code) : replacement;
        pos += code >= 0 ? length : 1;
    }
    return units;
}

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
    if (IsMultiByte(codePage)) {
        std::u16string result(bytes.size(), u'\0');
        result.resize(CMultiByteConverter(codePage).Decode(bytes, result.data()));
        return result;
    }
    const SingleByteTable& table = SingleByteTableFor(codePage);
    std::u16string result(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        result[i] = table[static_cast<unsigned char>(bytes[i])];
    return result;
}

} // namespace plotstyle
