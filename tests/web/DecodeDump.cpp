// Prints a digest of what the ANSI decoder makes of every single byte, every byte pair and a set
// of pseudo-random texts in every supported code page, one line per lead byte. Built natively and
// for WebAssembly; the web tests compare the two outputs, which shows that the browser decodes as
// the desktop does, and where not.
#include <cstdint>
#include <cstdio>
#include <string>

#include "AnsiDecoder.h"

namespace {

std::uint64_t g_digest = 0xCBF29CE484222325ull;

// FNV-1a over the units and the length of each text.
void Print(const std::u16string& text) {
    for (char16_t unit : text)
        g_digest = (g_digest ^ unit) * 0x100000001B3ull;
    g_digest = (g_digest ^ (0x10000u + text.size())) * 0x100000001B3ull;
}

void Line(const char* what, unsigned codePage, unsigned value) {
    std::printf("%u %s %X %016llX\n", codePage, what, value,
                static_cast<unsigned long long>(g_digest));
    g_digest = 0xCBF29CE484222325ull;
}

// Both ways into the decoder: the whole text at once, and line by line as the reader takes it.
void Dump(const std::string& bytes, unsigned codePage, const plotstyle::CAnsiDecoder& decoder) {
    Print(plotstyle::DecodeAnsi(bytes, codePage));
    std::u16string decoded;
    decoder.Decode(bytes, decoded);
    Print(decoded);
}

} // namespace

int main() {
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<unsigned char>(seed >> 16);
    };
    for (unsigned codePage : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u,
                              932u, 936u, 949u, 950u}) {
        const plotstyle::CAnsiDecoder decoder(codePage);
        std::string all;
        for (unsigned byte = 1; byte < 256; ++byte)
            all.push_back(static_cast<char>(byte));
        Dump(all, codePage, decoder);
        Line("singles", codePage, 0);
        for (unsigned lead = 0x80; lead < 0x100; ++lead) {
            std::string row;
            for (unsigned trail = 1; trail < 0x100; ++trail) {
                const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
                Dump(pair, codePage, decoder);
                row += pair;
            }
            Dump(row, codePage, decoder);
            Dump(row.substr(1), codePage, decoder); // every pair broken apart
            Line("lead", codePage, lead);
        }
        for (int text = 0; text < 2000; ++text) {
            std::string bytes(1 + next() % 40, ' ');
            for (char& byte : bytes)
                byte = static_cast<char>(next() % 4 == 0 ? 'a' + next() % 26 : next() | 1);
            Dump(bytes, codePage, decoder);
        }
        Line("random", codePage, 0);
    }
    return 0;
}
