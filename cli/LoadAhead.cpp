/*
 * Loads a batch of plot style tables on one background thread while the caller takes them one at a
 * time, in order. The two sides share a queue of slots under one mutex. The loader stops at
 * kMostWaiting slots and goes on once half of them are free, and the caller waits while the queue
 * is empty. Each side wakes the other only when it is known to be waiting.
 */
#include "LoadAhead.h"

#include <new>
#include <system_error>
#include <utility>

#include "MemoryBudget.h"
#include "PlotStyleFile.h"
#include "TableInput.h"

namespace cli {

CLoadAhead::CLoadAhead(std::vector<std::filesystem::path> files, std::size_t memoryShare,
                       unsigned codePage)
    : m_files(std::move(files)), m_nCodePage(codePage), m_nMemoryShare(memoryShare) {
    // If no thread can be started, m_thread stays unjoinable and TakeNext returns nothing for
    // every file.
    try {
        m_thread = std::thread([this] { LoadAll(); });
    } catch (const std::system_error&) {
        // No second thread: every file is loaded by the caller, as without this class.
    }
}

CLoadAhead::~CLoadAhead() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is set under the lock so the loader cannot miss it between its check and its
        // wait. A load already running still finishes before join returns.
        m_bStopping = true;
    }
    m_roomMade.notify_one();
    m_thread.join();
}

std::optional<CPlotStyleTable> CLoadAhead::TakeNext() {
    if (!m_thread.joinable())
        return std::nullopt;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_ready.empty()) {
        m_bTakerWaiting = true;
        m_loaded.wait(lock, [this] { return !m_ready.empty(); });
        m_bTakerWaiting = false;
    }
    std::optional<CPlotStyleTable> table = std::move(m_ready.front());
    m_ready.pop_front();
    // Waking the loader costs the system more than a load: it goes on once half the room is free.
    const bool wake = m_bLoaderWaiting && m_ready.size() <= kMostWaiting / 2;
    lock.unlock();
    if (wake)
        m_roomMade.notify_one();
    return table;
}

void CLoadAhead::LoadAll() {
    plotstyle::CapLoadMemoryBudgetOnThisThread(m_nMemoryShare);
    for (const std::filesystem::path& file : m_files) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_bStopping && m_ready.size() >= kMostWaiting) {
                m_bLoaderWaiting = true;
                m_roomMade.wait(
                    lock, [this] { return m_bStopping || m_ready.size() <= kMostWaiting / 2; });
                m_bLoaderWaiting = false;
            }
            if (m_bStopping)
                return;
        }
        std::optional<CPlotStyleTable> table;
        // Standard input is never read ahead, and a failed or aborted load leaves its slot empty.
        // The slot is still queued, so the caller's Nth call always matches the Nth file.
        if (!IsStandardInput(file)) {
            try {
                table.emplace();
                if (plotstyle::LoadPlotStyleFile(file, *table, m_nCodePage) !=
                    plotstyle::LoadOutcome::Loaded)
                    table.reset();
            } catch (const std::bad_alloc&) {
                table.reset();
            }
        }
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.push_back(std::move(table));
            wake = m_bTakerWaiting;
        }
        if (wake)
            m_loaded.notify_one();
    }
}

} // namespace cli
