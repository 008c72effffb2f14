#pragma once

#include <memory>
#include <ostream>
#include <streambuf>

#include "TerminalOutput.h"

namespace cli {

// Output for a person on a terminal that is longer than the screen goes through the user's pager,
// as git does: $PAGER, or "less -FRX" when it is unset (LESS=FRX unless LESS is set); an empty
// PAGER, "cat", or a pager that cannot be found writes directly. What fits the screen is written
// directly, and so is everything on Windows.
//
// A buffer that passes what is written to it on to `out` or to the pager; null when `terminal`
// is no terminal, so nothing could need paging. The pager has ended once the buffer is gone;
// text written after the user quit it is dropped without an error, as the user asked for no more.
std::unique_ptr<std::streambuf> PagerBuffer(std::ostream& out, const TerminalOutput& terminal);

} // namespace cli
