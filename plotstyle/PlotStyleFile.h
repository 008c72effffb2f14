#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "AnsiCodePages.h"
#include "PlotStyleTable.h"

// The plot style file container: a 60-byte header whose bytes 52..55 give the text's length N
// (little-endian), then a zlib stream up to the end of the file.
namespace plotstyle {

enum class LoadOutcome {
    Loaded,              // the table holds the file's content
    CannotOpen,          // missing, not permitted, not a regular file
    CannotCreateMapping, // the file is empty
    CannotMapView,       // reading failed after the file was opened
    NotPlotStyleTable,   // too short, 4 GiB or more, or a body that does not inflate completely
};

// Which check a file failed when it is not a plot style table; None for every other outcome.
enum class LoadDamage {
    None,
    NoHeader,         // shorter than the header
    DataEndsEarly,    // the file ends inside the compressed body
    NotPlotStyleText, // the body does not inflate to a text of the declared length or checksum
    TooMuchMemory,    // the table would take more than the load's memory budget
};

// Why a damaged file was refused, in a few ASCII words for a message's detail; empty for None.
std::string_view LoadDamageReason(LoadDamage damage);

// The fixed text that the user sees for an outcome; empty for Loaded.
std::u16string_view LoadOutcomeMessage(LoadOutcome outcome);
// The same text in UTF-8, for terminals.
std::string_view LoadOutcomeMessageUtf8(LoadOutcome outcome);

// Every load decodes the table's 8-bit text in `codePage`, one of AnsiCodePages, or by default in
// the user's ANSI code page. Where `damage` is given, it is set to which check failed (None unless
// the outcome is NotPlotStyleTable and the loader itself refused the file).

// Parses a whole file's bytes into the table. On any outcome but Loaded the table is untouched.
LoadOutcome LoadPlotStyleBytes(std::span<const unsigned char> fileBytes, CPlotStyleTable& table,
                               unsigned codePage = UserAnsiCodePage, LoadDamage* damage = nullptr);

// Parses a file handed out piece by piece: `nextPiece(piece)` sets the next piece (valid until the
// next call; empty once the file has been handed out whole) and returns Loaded, or the outcome
// that stops the load when a read fails. Nothing after the point where the file is refused is
// asked for. On any outcome but Loaded the table is untouched.
LoadOutcome
LoadPlotStylePieces(const std::function<LoadOutcome(std::span<const unsigned char>&)>& nextPiece,
                    CPlotStyleTable& table, unsigned codePage = UserAnsiCodePage,
                    LoadDamage* damage = nullptr);

// Reads the file at the path and parses it into the table. On any outcome but Loaded the table is
// untouched. Never blocks on FIFOs or devices, never maps the file.
LoadOutcome LoadPlotStyleFile(const std::filesystem::path& path, CPlotStyleTable& table,
                              unsigned codePage = UserAnsiCodePage, LoadDamage* damage = nullptr);

} // namespace plotstyle
