#pragma once

#include <cstdint>
#include <filesystem>

// What both halves of CTextFile::OpenReplacing decide alike.
namespace textfile {

// The file that replacing `target` must replace: the one a symbolic link names, so that the
// link stays and its file gets the new content; `target` itself otherwise.
std::filesystem::path FileToReplace(const std::filesystem::path& target);

// A name for the temporary file, in the folder of `target` so that the final rename stays on one
// file system; `salt` makes each attempt's name different.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target, std::uint64_t salt);

// How many names to try before giving up, should every one be taken.
inline constexpr int TemporaryAttempts = 100;

// A fresh salt for each attempt, unpredictable enough that two processes do not collide.
std::uint64_t TemporarySalt();

} // namespace textfile
