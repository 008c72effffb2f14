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
// outcome are exactly those of a load on its own. Loads made ahead get a small share of memory
// each, so that the tables waiting never take more than 128 MiB beside the caller's own.
class CLoadAhead {
public:
    // How many loaded tables may wait for the caller, and the most memory each load made ahead
    // may take (unless a test gives less): 128 MiB at most in all, where a table of 255 styles
    // takes a few hundred KiB.
    static constexpr std::size_t kMostWaiting = 8;
    static constexpr std::size_t kMemoryShare = std::size_t{16} << 20;

    // The tables' texts are read in `codePage` (plotstyle::AnsiCodePages; 0: the user's own).
    explicit CLoadAhead(std::vector<std::filesystem::path> files,
                        std::size_t memoryShare = kMemoryShare, unsigned codePage = 0);
    CLoadAhead(const CLoadAhead&) = delete;
    CLoadAhead& operator=(const CLoadAhead&) = delete;
    ~CLoadAhead();

    // The table of the next file, in the order given, when it loaded ahead; nothing when the
    // caller must load it itself. Call it once for every file, in order.
    std::optional<CPlotStyleTable> TakeNext();

private:
    void LoadAll();

    std::vector<std::filesystem::path> m_files;
    unsigned m_nCodePage;
    std::size_t m_nMemoryShare;
    std::mutex m_mutex;
    std::condition_variable m_loaded;                   // the caller waits on it for a table
    std::condition_variable m_roomMade;                 // the loader waits on it for room
    std::deque<std::optional<CPlotStyleTable>> m_ready; // loaded, in order, not yet taken
    bool m_bTakerWaiting = false;
    bool m_bLoaderWaiting = false;
    bool m_bStopping = false;
    std::thread m_thread;
};

} // namespace cli
