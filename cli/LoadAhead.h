#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "PlotStyleTable.h"

namespace cli {

// Loads the files of a batch on a second thread, a few ahead of the one that uses them, so
// that reading the next tables overlaps writing the last. Only a table that loaded is handed
// over: a file that fails here is left for the caller to load again, so that its message and its
// outcome are exactly those of a load on its own. Loads made ahead get a small share of memory,
// so that two tables in memory at once never take much more than one could.
class CLoadAhead {
public:
    // The most memory a load made ahead may take, unless a test gives less.
    static constexpr std::size_t kMemoryShare = std::size_t{64} << 20;
    // How many loaded tables may wait for the caller.
    static constexpr std::size_t kMostWaiting = 2;

    explicit CLoadAhead(std::vector<std::filesystem::path> files,
                        std::size_t memoryShare = kMemoryShare);
    CLoadAhead(const CLoadAhead&) = delete;
    CLoadAhead& operator=(const CLoadAhead&) = delete;
    ~CLoadAhead();

    // The table of the next file, in the order given, when it loaded ahead; nothing when the
    // caller must load it itself. Call it once for every file, in order.
    std::optional<CPlotStyleTable> TakeNext();

private:
    void LoadAll();

    std::vector<std::filesystem::path> m_files;
    std::size_t m_nMemoryShare;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::optional<CPlotStyleTable>> m_ready; // loaded, in order, not yet taken
    bool m_bStopping = false;
    std::thread m_thread;
};

} // namespace cli
