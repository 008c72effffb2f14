#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace cli {

// What makes two names the same file: its device and its number there, so hard links, symbolic
// links and other spellings of one path all compare equal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file `path` names, following links; none when it cannot be found out,
// mostly because there is no such file.
std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path);

} // namespace cli
