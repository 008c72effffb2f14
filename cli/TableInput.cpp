#include "TableInput.h"

#include <cerrno>
#include <cstdint>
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int openError = errno;
    if (fd >= 0)
        ::close(fd);
#endif
    return fd < 0 ? std::generic_category().message(openError) : std::string();
}

std::string FailureReason(const fs::path& path, plotstyle::LoadOutcome outcome) {
    switch (outcome) {
    case plotstyle::LoadOutcome::CannotOpen:
        return OpenFailureReason(path);
    case plotstyle::LoadOutcome::CannotCreateMapping:
        return "empty file";
    default:
        return {};
    }
}

// A table file is below 4 GiB; standard input is read up to that and no further.
constexpr std::uint64_t kInputLimit = std::uint64_t{1} << 32;

bool LoadStandardInput(std::istream& in, CPlotStyleTable& table, LoadFailure& failure) {
    std::vector<unsigned char> bytes;
    char buffer[64 * 1024];
    while (in && bytes.size() < kInputLimit) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    if (in.bad()) {
        failure = {plotstyle::LoadOutcome::CannotMapView, "cannot read standard input"};
        return false;
    }
    if (bytes.empty()) {
        failure = {plotstyle::LoadOutcome::NotPlotStyleTable, "empty input"};
        return false;
    }
    if (bytes.size() >= kInputLimit) {
        failure = {plotstyle::LoadOutcome::NotPlotStyleTable, {}};
        return false;
    }
    const plotstyle::LoadOutcome outcome = plotstyle::LoadPlotStyleBytes(bytes, table);
    failure = {outcome, {}};
    return outcome == plotstyle::LoadOutcome::Loaded;
}

} // namespace

std::string LoadFailure::Text() const {
    std::string text(plotstyle::LoadOutcomeMessageUtf8(outcome));
    if (!reason.empty())
        text.append(" (").append(reason).append(")");
    return text;
}

bool LoadTable(const fs::path& path, std::istream& in, CPlotStyleTable& table,
               LoadFailure& failure) {
    if (IsStandardInput(path))
        return LoadStandardInput(in, table, failure);
    const plotstyle::LoadOutcome outcome = plotstyle::LoadPlotStyleFile(path, table);
    if (outcome == plotstyle::LoadOutcome::Loaded)
        return true;
    failure = {outcome, FailureReason(path, outcome)};
    return false;
}

} // namespace cli
