// The ANSI decoder in every supported code page. The quick decoder must give what the plain one
// gives, and the reader's line by line decoding what decoding the whole text and then cutting it
// into lines gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "AnsiDecoder.h"
#include "SeparatorTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const unsigned pages[] = {874,  932,  936,  949,  950,  1250, 1251,
                                     1252, 1253, 1254, 1255, 1256, 1257, 1258};
    const unsigned page = pages[data[0] % std::size(pages)];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::u16string quick;
    plotstyle::CAnsiDecoder(page).Decode(bytes, quick);
    if (quick != plotstyle::DecodeAnsi(bytes, page))
        __builtin_trap();

    const std::u16string whole = plotstyle::DecodeAnsi(bytes.substr(0, bytes.find('\0')), page);
    std::unique_ptr<char[]> text(new char[size]);
    std::memcpy(text.get(), bytes.data(), bytes.size());
    text[bytes.size()] = '\0';
    CSeparatorTokenizer tokenizer(text.get(), u"\r\n", plotstyle::CAnsiDecoder(page));
    std::size_t pos = 0;
    std::u16string_view token;
    while (tokenizer.NextToken(token)) {
        pos = whole.find_first_not_of(u"\r\n", pos);
        if (pos == std::u16string::npos)
            __builtin_trap();
        const std::size_t end = whole.find_first_of(u"\r\n", pos);
        if (std::u16string_view(whole).substr(pos, end - pos) != token)
            __builtin_trap();
        pos = end == std::u16string::npos ? whole.size() : end;
    }
    if (whole.find_first_not_of(u"\r\n", pos) != std::u16string::npos)
        __builtin_trap();
    return 0;
}
