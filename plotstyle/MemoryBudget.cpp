#include "MemoryBudget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#elif defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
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

#if !defined(__EMSCRIPTEN__)

void Lower(std::optional<std::uint64_t>& least, std::uint64_t value) {
    least = least ? std::min(*least, value) : value;
}

std::uint64_t Less(std::uint64_t limit, std::uint64_t used) {
    return limit > used ? limit - used : 0;
}

#endif

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)

// The first number of a file such as /proc/self/statm or memory.max; nothing for "max", an
// unreadable file or anything else.
std::optional<std::uint64_t> NumberIn(const std::string& path) {
    std::ifstream file(path);
    std::string text;
    if (!(file >> text))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The memory the system could still give without swapping, from /proc/meminfo.
std::optional<std::uint64_t> MemAvailable() {
    std::ifstream file("/proc/meminfo");
    std::string line;
    constexpr std::string_view kKey = "MemAvailable:";
    while (std::getline(file, line)) {
        if (line.compare(0, kKey.size(), kKey) != 0)
            continue;
        std::istringstream fields(line.substr(kKey.size()));
        std::string kib;
        fields >> kib;
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(kib.data(), kib.data() + kib.size(), value);
        return error == std::errc() ? std::optional<std::uint64_t>(value * 1024) : std::nullopt;
    }
    return std::nullopt;
}

// The address space left under the process's limit (ulimit -v), if it has one.
std::optional<std::uint64_t> AddressSpaceLeft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::optional<std::uint64_t> pages = NumberIn("/proc/self/statm");
    const std::uint64_t used =
        pages && pageSize > 0 ? *pages * static_cast<std::uint64_t>(pageSize) : 0;
    return Less(limit.rlim_cur, used);
}

// The folders of the memory control groups the process is in, its own first, then each parent
// up to the root of the mounted hierarchy, with the names of their limit and usage files.
struct ControlGroups {
    std::vector<std::string> folders;
    const char* limitFile = nullptr;
    const char* usageFile = nullptr;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// The mount point of the cgroup2 file system (`version2`), or of the cgroup v1 hierarchy that
// holds the memory controller, with the path of its root within the hierarchy.
std::optional<std::pair<std::string, std::string>> CgroupMount(bool version2) {
    std::ifstream file("/proc/self/mountinfo");
    std::string line;
    while (std::getline(file, line)) {
        // "id parent major:minor root mount-point options [optional...] - type source super"
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        const std::vector<std::string> before = Split(line.substr(0, dash), ' ');
        const std::vector<std::string> after = Split(line.substr(dash + 3), ' ');
        if (before.size() < 5 || after.size() < 3)
            continue;
        const bool memory =
            after[0] == "cgroup" && ("," + after[2] + ",").find(",memory,") != std::string::npos;
        if ((version2 && after[0] == "cgroup2") || (!version2 && memory))
            return std::make_pair(before[3], before[4]);
    }
    return std::nullopt;
}

ControlGroups FindControlGroups() {
    ControlGroups groups;
    std::ifstream file("/proc/self/cgroup");
    std::string line;
    std::optional<std::string> v1Path, v2Path;
    while (std::getline(file, line)) {
        // "hierarchy-id:controllers:path"
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty())
            v2Path = path;
        else if (("," + controllers + ",").find(",memory,") != std::string::npos)
            v1Path = path;
    }
    // The memory controller lives in v1 where a v1 hierarchy has it (a hybrid system), else v2.
    const bool version2 = !v1Path;
    const std::optional<std::string> path = version2 ? v2Path : v1Path;
    const auto mount = path ? CgroupMount(version2) : std::nullopt;
    if (!mount)
        return groups;
    groups.limitFile = version2 ? "/memory.max" : "/memory.limit_in_bytes";
    groups.usageFile = version2 ? "/memory.current" : "/memory.usage_in_bytes";
    // Inside a namespace the mount's root is the process's own group, and the path is relative to
    // it.
    const auto& [root, mountPoint] = *mount;
    std::string relative = *path;
    if (root != "/" && relative.compare(0, root.size(), root) == 0)
        relative.erase(0, root.size());
    for (;;) {
        groups.folders.push_back(mountPoint + (relative == "/" ? "" : relative));
        if (relative.empty() || relative == "/")
            break;
        const std::size_t slash = relative.rfind('/');
        relative.erase(slash == 0 || slash == std::string::npos ? 1 : slash);
    }
    return groups;
}

// The room left under the limits of the process's control groups, if any group has one. A v1
// group without a limit says so with a number near 2^63.
std::optional<std::uint64_t> ControlGroupLeft() {
    static const ControlGroups groups = FindControlGroups();
    std::optional<std::uint64_t> least;
    for (const std::string& folder : groups.folders) {
        const std::optional<std::uint64_t> limit = NumberIn(folder + groups.limitFile);
        if (!limit || *limit >= (std::uint64_t{1} << 62))
            continue;
        Lower(least, Less(*limit, NumberIn(folder + groups.usageFile).value_or(0)));
    }
    return least;
}

#endif

// The memory the process can still take before the system ends it or it runs into swap, where
// the system says: the lowest of the room left in its control groups (a container's limit) and
// the memory available to the system (Windows: its job object's limit, the available physical
// memory and the address space left).
std::optional<std::uint64_t> MemoryLeft() {
    std::optional<std::uint64_t> least; // the browser sets the page's limit: MachineShare
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        Lower(least, status.ullAvailPhys);
        Lower(least, status.ullAvailVirtual);
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
    if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                  nullptr)) {
        const DWORD flags = job.BasicLimitInformation.LimitFlags;
        if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY)
            Lower(least, Less(job.JobMemoryLimit, job.PeakJobMemoryUsed));
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) &&
            K32GetProcessMemoryInfo(GetCurrentProcess(),
                                    reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                    sizeof counters))
            Lower(least, Less(job.ProcessMemoryLimit, counters.PrivateUsage));
    }
#elif !defined(__EMSCRIPTEN__)
    if (const auto left = ControlGroupLeft())
        Lower(least, *left);
    if (const auto available = MemAvailable())
        Lower(least, *available);
#endif
    return least;
}

// The budget of a load: the machine's share, lowered to three quarters of what the process can
// still take (the rest is for what the load does not count, the program's own memory among it),
// and to the address space left under its limit: taking more of that fails an allocation, which
// a load survives, where a container that runs short ends the process.
// Reading the limits costs a few small files, so a batch of many loads reads them at most a few
// times a second.
std::size_t CurrentBudget() {
    static const std::size_t machine = MachineBudget();
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static std::optional<Clock::time_point> readAt;
    static std::size_t budget = machine;
    const std::lock_guard<std::mutex> lock(mutex);
    const Clock::time_point now = Clock::now();
    if (!readAt || now - *readAt > std::chrono::milliseconds(250)) {
        readAt = now;
        budget = machine;
        if (const std::optional<std::uint64_t> left = MemoryLeft())
            budget = static_cast<std::size_t>(std::min<std::uint64_t>(budget, *left / 4 * 3));
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
        if (const std::optional<std::uint64_t> left = AddressSpaceLeft())
            budget = static_cast<std::size_t>(std::min<std::uint64_t>(budget, *left));
#endif
    }
    return budget;
}

} // namespace

std::size_t LoadMemoryBudget() {
    const std::size_t testing = g_testingBudget.load(std::memory_order_relaxed);
    const std::size_t budget = testing != 0 ? testing : CurrentBudget();
    return t_threadCap != 0 && t_threadCap < budget ? t_threadCap : budget;
}

void CapLoadMemoryBudgetOnThisThread(std::size_t bytes) {
    t_threadCap = bytes;
}

void SetLoadMemoryBudgetForTesting(std::size_t bytes) {
    g_testingBudget.store(bytes, std::memory_order_relaxed);
}

} // namespace plotstyle
