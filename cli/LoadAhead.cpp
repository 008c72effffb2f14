#include "LoadAhead.h"

#include <new>
#include <system_error>
#include <utility>

#include "MemoryBudget.h"
#include "PlotStyleFile.h"
#include "TableInput.h"

namespace cli {

CLoadAhead::CLoadAhead(std::vector<std::filesystem::path> files, std::size_t memoryShare)
    : m_files(std::move(files)), m_nMemoryShare(memoryShare) {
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
        m_bStopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::optional<CPlotStyleTable> CLoadAhead::TakeNext() {
    if (!m_thread.joinable())
        return std::nullopt;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty(); });
    std::optional<CPlotStyleTable> table = std::move(m_ready.front());
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return table;
}

void CLoadAhead::LoadAll() {
    plotstyle::CapLoadMemoryBudgetOnThisThread(m_nMemoryShare);
    for (const std::filesystem::path& file : m_files) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_bStopping || m_ready.size() < kMostWaiting; });
            if (m_bStopping)
                return;
        }
        std::optional<CPlotStyleTable> table;
        if (!IsStandardInput(file)) {
            try {
                table.emplace();
                if (plotstyle::LoadPlotStyleFile(file, *table) != plotstyle::LoadOutcome::Loaded)
                    table.reset();
            } catch (const std::bad_alloc&) {
                table.reset();
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.push_back(std::move(table));
        }
        m_changed.notify_all();
    }
}

} // namespace cli
