// Writes the C++ source of the code page tables that WebAssembly's iconv stand-in (IconvShim.cpp)
// decodes with. The tables come from this machine's glibc, through the very calls the Linux build
// makes, so the browser decodes every byte and every pair as the desktop viewer on Linux does.
// Stops with a message if glibc decodes some page in a way that a table of single bytes and
// byte pairs cannot repeat.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

constexpr unsigned kInvalid = 0xFFFF; // the byte forms no character on its own
constexpr unsigned kLead = 0xFFFE;    // the byte alone is the start of a cut-off pair

struct Conversion {
    bool ok = false;
    int error = 0;
    std::vector<unsigned> units;
};

// What the Linux decoder gets from one or two bytes: converted from a fresh state, then flushed
// (single-byte pages hold a base letter back until they know no combining mark follows).
Conversion Convert(iconv_t cd, const std::string& bytes) {
    Conversion result;
    char out[16];
    char* inPtr = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        result.error = errno;
        return result;
    }
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    result.ok = inLeft == 0;
    for (char* p = out; p + 1 < outPtr; p += 2)
        result.units.push_back(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1])
                                                                      << 8);
    return result;
}

[[noreturn]] void Fail(unsigned codePage, const char* what, unsigned value) {
    std::fprintf(stderr, "make-iconv-tables: CP%u: %s (0x%X)\n", codePage, what, value);
    std::exit(1);
}

void WriteArray(std::FILE* out, const char* name, const std::vector<unsigned>& values) {
    std::fprintf(out, "const char16_t %s[%zu] = {", name, values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        std::fprintf(out, "%s0x%X,", i % 16 == 0 ? "\n" : "", values[i]);
    std::fprintf(out, "\n};\n");
}

void WritePage(std::FILE* out, unsigned codePage, bool multiByte, std::string& pages) {
    const std::string name = "CP" + std::to_string(codePage);
    const iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        Fail(codePage, "glibc has no converter", 0);
    std::vector<unsigned> singles(256);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const Conversion c = Convert(cd, std::string(1, static_cast<char>(byte)));
        if (c.ok && c.units.size() == 1) {
            if (c.units[0] >= kLead)
                Fail(codePage, "a byte decodes to a marker value", byte);
            singles[byte] = c.units[0];
        } else {
            singles[byte] = multiByte && !c.ok && c.error == EINVAL ? kLead : kInvalid;
        }
    }
    const std::string prefix = "k" + std::to_string(codePage);
    WriteArray(out, (prefix + "Singles").c_str(), singles);
    unsigned leadFirst = 0x100, leadLast = 0, trailFirst = 0x100, trailLast = 0;
    std::vector<unsigned> all(256 * 256, kInvalid);
    if (multiByte) {
        for (unsigned lead = 0; lead < 256; ++lead) {
            if (singles[lead] != kLead)
                continue;
            for (unsigned trail = 0; trail < 256; ++trail) {
                const Conversion c =
                    Convert(cd, std::string{static_cast<char>(lead), static_cast<char>(trail)});
                if (!c.ok && c.error == EINVAL)
                    Fail(codePage, "a pair starts a longer sequence", lead << 8 | trail);
                if (!c.ok)
                    continue;
                if (c.units.size() != 1 || c.units[0] >= kLead)
                    Fail(codePage, "a pair decodes to other than one UTF-16 unit",
                         lead << 8 | trail);
                all[lead << 8 | trail] = c.units[0];
                leadFirst = std::min(leadFirst, lead);
                leadLast = std::max(leadLast, lead);
                trailFirst = std::min(trailFirst, trail);
                trailLast = std::max(trailLast, trail);
            }
        }
        if (leadFirst > leadLast)
            Fail(codePage, "no pair decodes", 0);
        std::vector<unsigned> pairs;
        for (unsigned lead = leadFirst; lead <= leadLast; ++lead)
            for (unsigned trail = trailFirst; trail <= trailLast; ++trail)
                pairs.push_back(all[lead << 8 | trail]);
        WriteArray(out, (prefix + "Pairs").c_str(), pairs);
    }
    iconv_close(cd);
    char line[200];
    if (multiByte)
        std::snprintf(line, sizeof line, "    {%u, %sSingles, 0x%X, 0x%X, 0x%X, 0x%X, %sPairs},\n",
                      codePage, prefix.c_str(), leadFirst, leadLast, trailFirst, trailLast,
                      prefix.c_str());
    else
        std::snprintf(line, sizeof line, "    {%u, %sSingles, 0, 0, 0, 0, nullptr},\n", codePage,
                      prefix.c_str());
    pages += line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-iconv-tables OUTPUT.cpp\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by web/iconv/MakeIconvTables.cpp from glibc's converters.\n"
                      "#include \"IconvTables.h\"\n\nnamespace webiconv {\n\n");
    std::string pages;
    for (unsigned codePage : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u})
        WritePage(out, codePage, false, pages);
    for (unsigned codePage : {932u, 936u, 949u, 950u})
        WritePage(out, codePage, true, pages);
    std::fprintf(out, "\nconst CodePageTable kCodePageTables[] = {\n%s};\n", pages.c_str());
    std::fprintf(out, "const std::size_t kCodePageTableCount = std::size(kCodePageTables);\n\n"
                      "} // namespace webiconv\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
