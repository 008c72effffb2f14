#include "MemoryBudget.h"

#include <atomic>
#include <cstdint>

#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#elif defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace plotstyle {

namespace {

std::atomic<std::size_t> g_testingBudget{0};
thread_local std::size_t t_threadCap = 0;

// The share of the machine's memory a load may take, or 0 when the system does not say.
std::uint64_t MachineShare() {
#if defined(__EMSCRIPTEN__)
    return emscripten_get_heap_max() / 4;
#elif defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys / 2 : 0;
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2
               : 0;
#endif
}

std::size_t MachineBudget() {
    constexpr std::size_t kMost = SIZE_MAX;
    const std::uint64_t share = MachineShare();
    if (share == 0)
        return kMost; // unknown: memory itself is the limit, as it always was
    if (share < kLeastLoadMemoryBudget)
        return kLeastLoadMemoryBudget;
    return share < kMost ? static_cast<std::size_t>(share) : kMost;
}

} // namespace

std::size_t LoadMemoryBudget() {
    static const std::size_t machine = MachineBudget();
    const std::size_t testing = g_testingBudget.load(std::memory_order_relaxed);
    const std::size_t budget = testing != 0 ? testing : machine;
    return t_threadCap != 0 && t_threadCap < budget ? t_threadCap : budget;
}

void CapLoadMemoryBudgetOnThisThread(std::size_t bytes) {
    t_threadCap = bytes;
}

void SetLoadMemoryBudgetForTesting(std::size_t bytes) {
    g_testingBudget.store(bytes, std::memory_order_relaxed);
}

} // namespace plotstyle
