// Mutations for the load target. A mutated zlib body almost never passes its checksum, so the
// fuzzer would hardly see a text get through; half of the time the text inside is mutated instead
// and compressed again, with the header's length now right, now left as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kMaxText = 1 << 20;

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    if (seed % 2 == 0 || size < kHeaderSize)
        return LLVMFuzzerMutate(data, size, maxSize);

    static std::uint8_t text[kMaxText];
    uLongf produced = kMaxText;
    uLong bodySize = size - kHeaderSize;
    if (uncompress2(text, &produced, data + kHeaderSize, &bodySize) != Z_OK || produced == 0) {
        text[0] = '\n'; // a broken or empty body: start a new text
        produced = 1;
    }
    const std::size_t room = produced * 2 + 64 < kMaxText ? produced * 2 + 64 : kMaxText;
    const std::size_t textSize = LLVMFuzzerMutate(text, produced, room);

    std::vector<std::uint8_t> body(compressBound(textSize));
    uLongf bodyLength = body.size();
    const int level = static_cast<int>(seed / 2 % 10); // 0: stored blocks, the text in plain view
    if (compress2(body.data(), &bodyLength, text, textSize, level) != Z_OK ||
        kHeaderSize + bodyLength > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    if (seed / 20 % 4 != 0) {
        const auto length = static_cast<std::uint32_t>(textSize);
        for (int i = 0; i < 4; ++i)
            data[52 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    std::memcpy(data + kHeaderSize, body.data(), bodyLength);
    return kHeaderSize + bodyLength;
}
