#include "PlotStyleFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <zlib.h>

#include "FileSource.h"

namespace plotstyle {

namespace {

constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kLengthOffset = 52;

// Deflate cannot expand data more than 1032 to 1 (a 258-byte match in 2 bits); the margin covers
// the zlib wrapper and block overhead of tiny streams.
constexpr std::uint64_t kMaxInflationRatio = 1032;
constexpr std::uint64_t kInflationMargin = 4096;

struct InflatedText {
    std::unique_ptr<char[]> text; // zero-terminated
    bool complete = false;
};

// Inflates the body into a zero-terminated buffer. The buffer holds the smaller of N and what
// this body can at most inflate to, which gives exactly the result of a buffer of N bytes without
// letting a header that claims gigabytes allocate them.
InflatedText InflateBody(std::span<const unsigned char> file) {
    InflatedText result;
    const std::uint32_t declared = static_cast<std::uint32_t>(file[kLengthOffset]) |
                                   static_cast<std::uint32_t>(file[kLengthOffset + 1]) << 8 |
                                   static_cast<std::uint32_t>(file[kLengthOffset + 2]) << 16 |
                                   static_cast<std::uint32_t>(file[kLengthOffset + 3]) << 24;
    const std::span<const unsigned char> body = file.subspan(kHeaderSize);
    const std::uint64_t bound = body.size() * kMaxInflationRatio + kInflationMargin;
    const std::uint64_t capacity = declared < bound ? declared : bound;
    if (capacity + 1 > SIZE_MAX)
        return result;
    result.text.reset(new (std::nothrow) char[static_cast<std::size_t>(capacity) + 1]);
    if (!result.text)
        return result;
    uLongf produced = static_cast<uLongf>(capacity);
    uLong sourceLength = static_cast<uLong>(body.size());
    const int status = uncompress2(reinterpret_cast<Bytef*>(result.text.get()), &produced,
                                   body.data(), &sourceLength);
    if (status != Z_OK)
        return result;
    result.text[produced] = '\0';
    result.complete = true;
    return result;
}

} // namespace

std::u16string_view LoadOutcomeMessage(LoadOutcome outcome) {
    switch (outcome) {
    case LoadOutcome::Loaded:
        return {};
    case LoadOutcome::CannotOpen:
        return u"Could not open file to read.";
    case LoadOutcome::CannotCreateMapping:
        return u"Could not create file mapping object.";
    case LoadOutcome::CannotMapView:
        return u"Could not map view of file.";
    case LoadOutcome::NotPlotStyleTable:
        return u"The file is not a valid plot style table.";
    }
    return {};
}

std::string_view LoadOutcomeMessageUtf8(LoadOutcome outcome) {
    // The messages are ASCII, so narrowing each one once gives its UTF-8 form.
    static const auto narrow = [] {
        std::array<std::string, 5> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (char16_t ch : LoadOutcomeMessage(static_cast<LoadOutcome>(i)))
                texts[i].push_back(static_cast<char>(ch));
        return texts;
    }();
    const auto index = static_cast<std::size_t>(outcome);
    return index < narrow.size() ? std::string_view(narrow[index]) : std::string_view();
}

static InflatedText InflateFile(std::span<const unsigned char> fileBytes, LoadOutcome& outcome) {
    outcome = LoadOutcome::NotPlotStyleTable;
    if (fileBytes.size() < kHeaderSize)
        return {};
    InflatedText inflated = InflateBody(fileBytes);
    if (inflated.complete)
        outcome = LoadOutcome::Loaded;
    return inflated;
}

LoadOutcome LoadPlotStyleBytes(std::span<const unsigned char> fileBytes, CPlotStyleTable& table) {
    LoadOutcome outcome;
    const InflatedText inflated = InflateFile(fileBytes, outcome);
    if (outcome == LoadOutcome::Loaded)
        table.ParseText(inflated.text.get());
    return outcome;
}

LoadOutcome LoadPlotStyleFile(const std::filesystem::path& path, CPlotStyleTable& table) {
    InflatedText inflated;
    LoadOutcome outcome;
    {
        CFileSource source;
        switch (source.Open(path)) {
        case FileSourceOutcome::Opened:
            break;
        case FileSourceOutcome::CannotOpen:
            return LoadOutcome::CannotOpen;
        case FileSourceOutcome::CannotCreateMapping:
            return LoadOutcome::CannotCreateMapping;
        case FileSourceOutcome::CannotMapView:
            return LoadOutcome::CannotMapView;
        case FileSourceOutcome::TooLarge:
            return LoadOutcome::NotPlotStyleTable;
        }
        inflated = InflateFile(source.Bytes(), outcome);
    } // the file is released before the parse begins
    if (outcome == LoadOutcome::Loaded)
        table.ParseText(inflated.text.get());
    return outcome;
}

} // namespace plotstyle
