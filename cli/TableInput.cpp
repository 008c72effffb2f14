/*
 * Loads a plot style table, either from a path through plotstyle::LoadPlotStyleFile or from
 * standard input through LoadPlotStylePieces, and turns the loader's outcome into a LoadFailure.
 * For a file, FailureReason adds a detail chosen by the outcome, asking the file system again when
 * the file could not be opened. Standard input is read in 64 KiB slices by a callback that the
 * loader pulls until it returns an empty piece. LoadFailure::Text joins the outcome's message and
 * that detail.
 */
#include "TableInput.h"

#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace cli {

namespace {

// The loader only says that the file could not be opened; asking the system again tells why.
std::string OpenFailureReason(const fs::path& path) {
    // This overload of fs::status reports through `error` and does not throw. not_found is checked
    // first, so a missing path always gets the ENOENT text.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return std::generic_category().message(ENOENT);
    if (error)
        return error.message();
    if (fs::is_directory(status))
        return std::generic_category().message(EISDIR);
    if (!fs::is_regular_file(status))
        return "not a regular file";
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    const int openError = errno;
    if (fd >= 0)
        _close(fd);
#else
    // The path exists and is a regular file, so trying to open it again gives the system's errno,
    // for example a permission error. These flags keep the attempt from blocking or from taking a
    // controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // errno is copied before close can change it.
    const int openError = errno;
    if (fd >= 0)
        ::close(fd);
#endif
    // When the second open succeeds there is nothing to add, and the empty reason leaves Text
    // without parentheses.
    return fd < 0 ? std::generic_category().message(openError) : std::string();
}

std::string FailureReason(const fs::path& path, plotstyle::LoadOutcome outcome,
                          plotstyle::LoadDamage damage) {
    switch (outcome) {
    case plotstyle::LoadOutcome::CannotOpen:
        return OpenFailureReason(path);
    case plotstyle::LoadOutcome::CannotCreateMapping:
        // The loader's CannotCreateMapping outcome is reported as an empty file. LoadStandardInput
        // maps it to "empty input" in the same way.
        return "empty file";
    case plotstyle::LoadOutcome::NotPlotStyleTable:
        return std::string(plotstyle::LoadDamageReason(damage));
    default:
        return {};
    }
}

// A table file is below 4 GiB; standard input is read up to that and no further.
constexpr std::uint64_t kInputLimit = std::uint64_t{1} << 32;

// Standard input takes the path a file takes, a slice at a time: a header that is no table is
// refused after its first slice, and the table is held within the load's memory budget, never the
// input itself.
bool LoadStandardInput(std::istream& in, CPlotStyleTable& table, LoadFailure& failure,
                       unsigned codePage) {
    std::vector<unsigned char> slice(64 * 1024);
    std::uint64_t total = 0;
    bool unreadable = false;
    // The loader calls this over and over. An empty piece with Loaded marks the end; any other
    // outcome stops the load with that outcome.
    const auto nextPiece = [&](std::span<const unsigned char>& piece) {
        piece = {};
        // A short read sets the stream's eof and fail bits, so the call after the last slice
        // returns the empty end piece.
        if (!in)
            return plotstyle::LoadOutcome::Loaded; // the end: an empty piece
        in.read(reinterpret_cast<char*>(slice.data()), static_cast<std::streamsize>(slice.size()));
        if (in.bad()) {
            // This flag lets the caller replace the loader's text with its own.
            unreadable = true;
            return plotstyle::LoadOutcome::CannotMapView;
        }
        const auto count = static_cast<std::size_t>(in.gcount());
        total += count;
        // At 64 KiB a slice, the 65536th slice brings the total to exactly 2^32, and the input is
        // refused as no table.
        if (total >= kInputLimit)
            return plotstyle::LoadOutcome::NotPlotStyleTable;
        piece = std::span<const unsigned char>(slice.data(), count);
        return plotstyle::LoadOutcome::Loaded;
    };
    plotstyle::LoadDamage damage = plotstyle::LoadDamage::None;
    const plotstyle::LoadOutcome outcome =
        plotstyle::LoadPlotStylePieces(nextPiece, table, codePage, &damage);
    // A read error takes precedence over whatever the loader returned. An empty input is reported
    // as no table, not as a mapping failure.
    if (unreadable)
        failure = {plotstyle::LoadOutcome::CannotMapView, "cannot read standard input"};
    else if (outcome == plotstyle::LoadOutcome::CannotCreateMapping)
        failure = {plotstyle::LoadOutcome::NotPlotStyleTable, "empty input"};
    else
        failure = {outcome, std::string(plotstyle::LoadDamageReason(damage))};
    return outcome == plotstyle::LoadOutcome::Loaded;
}

} // namespace

std::string LoadFailure::Text() const {
    std::string text(plotstyle::LoadOutcomeMessageUtf8(outcome));
    if (!reason.empty())
        text.append(" (").append(reason).append(")");
    return text;
}

LoadFailure LoadFailure::OutOfMemory() {
    return {plotstyle::LoadOutcome::NotPlotStyleTable,
            std::string(plotstyle::LoadDamageReason(plotstyle::LoadDamage::TooMuchMemory))};
}

// A path of "-" reads `in`; any other path goes to the file loader, which reports its own damage.
bool LoadTable(const fs::path& path, std::istream& in, CPlotStyleTable& table, LoadFailure& failure,
               unsigned codePage) {
    if (IsStandardInput(path))
        return LoadStandardInput(in, table, failure, codePage);
    plotstyle::LoadDamage damage = plotstyle::LoadDamage::None;
    const plotstyle::LoadOutcome outcome =
        plotstyle::LoadPlotStyleFile(path, table, codePage, &damage);
    if (outcome == plotstyle::LoadOutcome::Loaded)
        return true;
    failure = {outcome, FailureReason(path, outcome, damage)};
    return false;
}

} // namespace cli
