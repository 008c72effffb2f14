#pragma once

#include <cstddef>

namespace plotstyle {

// The least budget: a million styles with texts of a few dozen characters each fit in it.
constexpr std::size_t kLeastLoadMemoryBudget = std::size_t{512} << 20;

// The most memory one load may take for the table it builds and the text it holds: half of the
// machine's physical memory, read from the system once (in the browser, a quarter of the most
// memory the page's worker may have: the chart's table and the rows it hands out live there
// too), and never less than a table of a million styles needs; but never more than three
// quarters of what the process can still take where the system limits it: the address space
// left under its limit (ulimit -v), the room left in its control groups (a container's
// memory.max), the memory available to the system (Windows: the job object's limit, the
// available physical memory). A load that would take more ends as a file that is not a plot
// style table, before the system refuses the memory or ends the process.
std::size_t LoadMemoryBudget();

// Lowers the budget of the loads made on the calling thread to at most `bytes` (0: no cap), for
// work done ahead on a second thread while the first still holds a table of its own. A load
// that fails under the cap says nothing of how it fares with the whole budget.
void CapLoadMemoryBudgetOnThisThread(std::size_t bytes);

// Replaces the budget, so that a test can reach it with a small file; 0 gives back the machine's.
void SetLoadMemoryBudgetForTesting(std::size_t bytes);

} // namespace plotstyle
