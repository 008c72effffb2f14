// iconv for the WebAssembly build, in place of emscripten's musl one: musl has no CP932, CP936
// or CP874, and its Shift_JIS, Big5 and EUC-KR differ from the Windows pages in many characters.
// This one converts from the code pages the ANSI decoder names ("CP932", ...) to "UTF-16LE" with
// tables made from glibc (MakeIconvTables.cpp), so that the browser decodes as the desktop does.
// Like glibc it stops at the first byte that starts no character (EILSEQ) or a cut-off pair at the
// end (EINVAL); it keeps no state between calls.
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string_view>

#include "IconvTables.h"

namespace {

using webiconv::CodePageTable;

const CodePageTable* FindTable(std::string_view name) {
    if (name.size() < 3 || (name[0] != 'C' && name[0] != 'c') || (name[1] != 'P' && name[1] != 'p'))
        return nullptr;
    unsigned codePage = 0;
    for (char ch : name.substr(2)) {
        if (ch < '0' || ch > '9' || codePage > 100000)
            return nullptr;
        codePage = codePage * 10 + static_cast<unsigned>(ch - '0');
    }
    for (std::size_t i = 0; i < webiconv::kCodePageTableCount; ++i)
        if (webiconv::kCodePageTables[i].m_nCodePage == codePage)
            return &webiconv::kCodePageTables[i];
    return nullptr;
}

char16_t PairValue(const CodePageTable& table, unsigned lead, unsigned trail) {
    if (lead < table.m_nLeadFirst || lead > table.m_nLeadLast || trail < table.m_nTrailFirst ||
        trail > table.m_nTrailLast)
        return webiconv::kInvalid;
    const unsigned width = table.m_nTrailLast - table.m_nTrailFirst + 1;
    return table.m_pPairs[(lead - table.m_nLeadFirst) * width + (trail - table.m_nTrailFirst)];
}

std::size_t Fail(int error) {
    errno = error;
    return static_cast<std::size_t>(-1);
}

} // namespace

extern "C" {

iconv_t iconv_open(const char* tocode, const char* fromcode) {
    const CodePageTable* table = nullptr;
    if (std::strcmp(tocode, "UTF-16LE") == 0)
        table = FindTable(fromcode);
    if (table == nullptr) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return const_cast<CodePageTable*>(table);
}

int iconv_close(iconv_t) {
    return 0;
}

std::size_t iconv(iconv_t cd, char** inbuf, std::size_t* inbytesleft, char** outbuf,
                  std::size_t* outbytesleft) {
    if (inbuf == nullptr || *inbuf == nullptr)
        return 0; // a reset or a flush: there is no state to reset or flush
    const CodePageTable& table = *static_cast<const CodePageTable*>(cd);
    auto* in = reinterpret_cast<const unsigned char*>(*inbuf);
    std::size_t inLeft = *inbytesleft;
    char* out = *outbuf;
    std::size_t outLeft = *outbytesleft;
    std::size_t result = 0;
    while (inLeft > 0) {
        char16_t unit = table.m_pSingles[in[0]];
        std::size_t length = 1;
        if (unit == webiconv::kLead) {
            if (inLeft < 2) {
                result = Fail(EINVAL);
                break;
            }
            unit = PairValue(table, in[0], in[1]);
            length = 2;
        }
        if (unit == webiconv::kInvalid || unit == webiconv::kLead) {
            result = Fail(EILSEQ);
            break;
        }
        if (outLeft < 2) {
            result = Fail(E2BIG);
            break;
        }
        out[0] = static_cast<char>(unit & 0xFF);
        out[1] = static_cast<char>(unit >> 8);
        out += 2;
        outLeft -= 2;
        in += length;
        inLeft -= length;
    }
    *inbuf = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
    *inbytesleft = inLeft;
    *outbuf = out;
    *outbytesleft = outLeft;
    return result;
}

} // extern "C"
