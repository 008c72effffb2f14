#pragma once

// Comparing two folders: the tables of the same name in each, as diff(1) compares folders.

#include <filesystem>
#include <ostream>

#include "Diff.h"

namespace cli::diff {

// Returns ExitSame, ExitDifferent or ExitTrouble.
int DiffFolders(const std::filesystem::path& firstRoot, const std::filesystem::path& secondRoot,
                const DiffOptions& options, std::ostream& out, std::ostream& err);

} // namespace cli::diff
