// ParseText on any text, read in the code page of one of the users' locales.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "PlotStyleTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the locale, and with it the code page the rest is decoded from.
    static const char* const locales[] = {"C",     "pl_PL", "ru_RU", "el_GR", "tr_TR",
                                          "he_IL", "ar_EG", "lt_LT", "vi_VN", "th_TH",
                                          "ja_JP", "zh_CN", "ko_KR", "zh_TW"};
    setenv("LC_ALL", locales[data[0] % std::size(locales)], 1);
    // Exactly sized, so that a read past the terminating zero is caught.
    std::unique_ptr<char[]> text(new char[size]);
    std::memcpy(text.get(), data + 1, size - 1);
    text[size - 1] = '\0';
    CPlotStyleTable table;
    table.ParseText(text.get());
    return 0;
}
