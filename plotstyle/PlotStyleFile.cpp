#include "PlotStyleFile.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <zlib.h>

#include "Adler32.h"
#include "FileSource.h"
#include "PlotStyleTextReader.h"

namespace plotstyle {

namespace {

constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kLengthOffset = 52;

// Inflated text is parsed a piece at a time while it is still in the processor's cache; the
// buffer grows only for a line longer than itself.
constexpr std::size_t kTextPieceSize = 64 * 1024;
constexpr std::size_t kFilePieceSize = 64 * 1024;

// zlib's inflation, without its own check of the Adler-32 value (the load checks it faster).
class CInflateStream {
public:
    CInflateStream() {
        m_bOpen = inflateInit(&m_stream) == Z_OK;
        if (m_bOpen && inflateValidate(&m_stream, 0) != Z_OK) {
            inflateEnd(&m_stream);
            m_bOpen = false;
        }
    }
    CInflateStream(const CInflateStream&) = delete;
    CInflateStream& operator=(const CInflateStream&) = delete;
    ~CInflateStream() {
        if (m_bOpen)
            inflateEnd(&m_stream);
    }
    bool IsOpen() const { return m_bOpen; }
    z_stream& Get() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_bOpen = false;
};

// Inflates the body piece by piece and reads the text into a new table as it comes, which
// replaces the caller's table only once the whole stream has inflated. The outcome is exactly
// that of inflating the body in one call into a buffer of N bytes: the stream must end, within N
// bytes, before the file does; bytes after its end are not looked at. The text ends at its first
// zero byte, but the stream is still inflated to its end before the load counts.
//
// `nextPiece(piece)` hands out the file's bytes in order, an empty piece at the end. A file the
// load itself refuses sets `damage` to the check it failed.
template <typename NextPiece>
LoadOutcome LoadPieces(NextPiece nextPiece, CPlotStyleTable& table, unsigned codePage,
                       LoadDamage& damage) {
    const auto refuse = [&damage](LoadDamage failed) {
        damage = failed;
        return LoadOutcome::NotPlotStyleTable;
    };
    std::span<const unsigned char> piece;
    std::uint64_t fileBytes = 0;
    const auto next = [&] {
        const LoadOutcome outcome = nextPiece(piece);
        fileBytes += piece.size();
        return outcome;
    };

    std::array<unsigned char, kHeaderSize> header{};
    for (std::size_t have = 0; have < kHeaderSize;) {
        if (piece.empty()) {
            if (const LoadOutcome outcome = next(); outcome != LoadOutcome::Loaded)
                return outcome;
            if (piece.empty())
                return fileBytes == 0 ? LoadOutcome::CannotCreateMapping
                                      : refuse(LoadDamage::NoHeader);
        }
        const std::size_t take = std::min(kHeaderSize - have, piece.size());
        std::memcpy(header.data() + have, piece.data(), take);
        piece = piece.subspan(take);
        have += take;
    }
    const std::uint32_t declared = static_cast<std::uint32_t>(header[kLengthOffset]) |
                                   static_cast<std::uint32_t>(header[kLengthOffset + 1]) << 8 |
                                   static_cast<std::uint32_t>(header[kLengthOffset + 2]) << 16 |
                                   static_cast<std::uint32_t>(header[kLengthOffset + 3]) << 24;

    CInflateStream inflater;
    if (!inflater.IsOpen()) // zlib could not have its state
        return refuse(LoadDamage::TooMuchMemory);
    z_stream& stream = inflater.Get();
    CPlotStyleTable loaded;
    CPlotStyleTextReader reader(loaded, codePage == UserAnsiCodePage ? CAnsiDecoder()
                                                                     : CAnsiDecoder(codePage));
    char firstBuffer[kTextPieceSize];
    std::unique_ptr<char[]> grownBuffer; // for a line longer than the first buffer
    char* text = firstBuffer;
    std::size_t capacity = sizeof firstBuffer;
    std::size_t held = 0; // the start of a line, at the front of the buffer
    // zlib's one-call inflation, given a buffer of no bytes, inflates into a byte of its own
    // instead: with an N of 0 a stream of one byte still loads, with an empty text.
    const std::uint64_t allowed = declared == 0 ? 1 : declared;
    bool textEnded = declared == 0;
    std::uint64_t produced = 0;
    std::uint32_t adler = 1;
    std::array<unsigned char, 4> lastInput{}; // the last four bytes inflate took: at the end of
                                              // the stream, its stored Adler-32 value
    for (;;) {
        if (stream.avail_in == 0) {
            if (piece.empty()) {
                if (const LoadOutcome outcome = next(); outcome != LoadOutcome::Loaded)
                    return outcome;
                if (piece.empty())
                    return refuse(LoadDamage::DataEndsEarly);
            }
            const std::size_t take = std::min<std::size_t>(piece.size(), UINT_MAX);
            stream.next_in = const_cast<Bytef*>(piece.data());
            stream.avail_in = static_cast<uInt>(take);
            piece = piece.subspan(take);
        }
        const Bytef* const in = stream.next_in;
        char* const out = text + held;
        const std::size_t room = capacity - held;
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return refuse(status == Z_MEM_ERROR ? LoadDamage::TooMuchMemory
                                                : LoadDamage::NotPlotStyleText);
        const std::size_t count = room - stream.avail_out;
        produced += count;
        if (produced > allowed)
            return refuse(LoadDamage::NotPlotStyleText);
        adler = UpdateAdler32(adler, reinterpret_cast<const unsigned char*>(out), count);
        const std::size_t consumed = static_cast<std::size_t>(stream.next_in - in);
        for (const Bytef* b = stream.next_in - std::min<std::size_t>(consumed, 4);
             b < stream.next_in; ++b) {
            std::memmove(lastInput.data(), lastInput.data() + 1, 3);
            lastInput[3] = *b;
        }
        if (!textEnded) {
            const std::size_t have = held + count;
            if (const void* zero = std::memchr(out, 0, count)) {
                const auto length = static_cast<std::size_t>(static_cast<const char*>(zero) - text);
                reader.Read({text, length}, true);
                textEnded = true;
                held = 0;
            } else if (status == Z_STREAM_END) {
                reader.Read({text, have}, true);
            } else {
                const std::size_t taken = reader.Read({text, have}, false);
                held = have - taken;
                if (taken > 0) // then a line ended in this output, and only its tail moves
                    std::memmove(text, text + taken, held);
                if (held == capacity) {
                    reader.Hold(capacity);
                    std::unique_ptr<char[]> larger(new char[2 * capacity]);
                    std::memcpy(larger.get(), text, held);
                    grownBuffer = std::move(larger);
                    text = grownBuffer.get();
                    capacity *= 2;
                }
            }
        }
        if (status == Z_STREAM_END)
            break;
    }
    const std::uint32_t stored = static_cast<std::uint32_t>(lastInput[0]) << 24 |
                                 static_cast<std::uint32_t>(lastInput[1]) << 16 |
                                 static_cast<std::uint32_t>(lastInput[2]) << 8 | lastInput[3];
    if (stored != adler)
        return refuse(LoadDamage::NotPlotStyleText);
    table = std::move(loaded);
    return LoadOutcome::Loaded;
}

// Any load that runs out of memory, for the text, the records or their strings, is a file that
// cannot be loaded; the program goes on with the table it had.
template <typename NextPiece>
LoadOutcome LoadPiecesWithinMemory(NextPiece nextPiece, CPlotStyleTable& table, unsigned codePage,
                                   LoadDamage* damage) {
    LoadDamage failed = LoadDamage::None;
    LoadOutcome outcome;
    try {
        outcome = LoadPieces(nextPiece, table, codePage, failed);
    } catch (const std::bad_alloc&) {
        outcome = LoadOutcome::NotPlotStyleTable;
        failed = LoadDamage::TooMuchMemory;
    }
    if (damage)
        *damage = failed;
    return outcome;
}

} // namespace

std::string_view LoadDamageReason(LoadDamage damage) {
    switch (damage) {
    case LoadDamage::None:
        return {};
    case LoadDamage::NoHeader:
        return "no plot style table header";
    case LoadDamage::DataEndsEarly:
        return "the compressed data ends early";
    case LoadDamage::NotPlotStyleText:
        return "the text is not a plot style table";
    case LoadDamage::TooMuchMemory:
        return "the table needs more memory than allowed";
    }
    return {};
}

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

LoadOutcome LoadPlotStyleBytes(std::span<const unsigned char> fileBytes, CPlotStyleTable& table,
                               unsigned codePage, LoadDamage* damage) {
    // Bytes held in memory are handed out in pieces of the size a file is read in, so that they
    // take the same path through the load as a file does. They are not a file that the system
    // could not map.
    const auto nextPiece = [&](std::span<const unsigned char>& piece) {
        piece = fileBytes.first(std::min(fileBytes.size(), kFilePieceSize));
        fileBytes = fileBytes.subspan(piece.size());
        return LoadOutcome::Loaded;
    };
    const LoadOutcome outcome = LoadPiecesWithinMemory(nextPiece, table, codePage, damage);
    if (outcome != LoadOutcome::CannotCreateMapping)
        return outcome;
    if (damage)
        *damage = LoadDamage::NoHeader;
    return LoadOutcome::NotPlotStyleTable;
}

LoadOutcome
LoadPlotStylePieces(const std::function<LoadOutcome(std::span<const unsigned char>&)>& nextPiece,
                    CPlotStyleTable& table, unsigned codePage, LoadDamage* damage) {
    return LoadPiecesWithinMemory(nextPiece, table, codePage, damage);
}

LoadOutcome LoadPlotStyleFile(const std::filesystem::path& path, CPlotStyleTable& table,
                              unsigned codePage, LoadDamage* damage) {
    if (damage)
        *damage = LoadDamage::None;
    // A file of 4 GiB or more would need more memory than a load may take.
    const auto needsTooMuchMemory = [damage] {
        if (damage)
            *damage = LoadDamage::TooMuchMemory;
        return LoadOutcome::NotPlotStyleTable;
    };
    CFileSource source;
    FileSourceOutcome opened;
    try {
        opened = source.Open(path);
    } catch (const std::bad_alloc&) {
        return needsTooMuchMemory();
    }
    switch (opened) {
    case FileSourceOutcome::Opened:
        break;
    case FileSourceOutcome::CannotOpen:
        return LoadOutcome::CannotOpen;
    case FileSourceOutcome::CannotCreateMapping:
        return LoadOutcome::CannotCreateMapping;
    case FileSourceOutcome::CannotMapView:
        return LoadOutcome::CannotMapView;
    case FileSourceOutcome::TooLarge:
        return needsTooMuchMemory();
    }
    const auto nextPiece = [&](std::span<const unsigned char>& piece) {
        return source.NextPiece(piece) == FileSourceOutcome::Opened ? LoadOutcome::Loaded
                                                                    : LoadOutcome::CannotMapView;
    };
    return LoadPiecesWithinMemory(nextPiece, table, codePage, damage);
}

} // namespace plotstyle
