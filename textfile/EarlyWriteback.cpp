/*
 * Gives a batch of closed files a head start toward the disk. Start queues each closed file, and
 * only once kGroup files are waiting is the worker woken. The worker takes the whole queue and
 * asks the system to begin writing each file, then waits again. Stop, which the destructor also
 * calls, drops whatever is still queued and joins the worker. Where writeback cannot be started
 * (outside Linux), or the thread could not be made, no thread exists and Start and Stop return at
 * once.
 */
#include "EarlyWriteback.h"

#include <system_error>
#include <utility>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace textfile {

namespace {

#ifdef __linux__
constexpr bool kCanStart = true;

void StartWriteback(const std::filesystem::path& file) {
    // O_NOFOLLOW keeps a link swapped in after closing from sending the writeback somewhere else.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return; // gone already: nothing to start
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}
#else
constexpr bool kCanStart = false;

void StartWriteback(const std::filesystem::path&) {}
#endif

} // namespace

CEarlyWriteback::CEarlyWriteback() {
    if (!kCanStart)
        return;
    try {
        // The thread starts last in construction because Run reads the mutex, the queue and the
        // flag, which must already exist.
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: the flush at the end does all of it, as it would anyway.
    }
}

CEarlyWriteback::~CEarlyWriteback() {
    Stop();
}

void CEarlyWriteback::Start(std::filesystem::path file) {
    if (!m_thread.joinable())
        return;
    std::size_t waiting = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.push_back(std::move(file));
        waiting = m_waiting.size();
    }
    // The notify comes after the lock is released, so the woken thread does not block on the mutex
    // straight away.
    if (waiting >= kGroup)
        m_wake.notify_one();
}

void CEarlyWriteback::Stop() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        // Queued files are dropped rather than started, since the final flush writes them anyway.
        m_waiting.clear();
    }
    m_wake.notify_one();
    m_thread.join();
}

void CEarlyWriteback::Run() {
    std::vector<std::filesystem::path> group;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The predicate guards against spurious wakeups and catches a group that filled up before
        // the wait began.
        m_wake.wait(lock, [this] { return m_bStopping || m_waiting.size() >= kGroup; });
        if (m_bStopping)
            return;
        group.swap(m_waiting);
        // The lock is released while the files are started, so Start is not blocked by file system
        // calls; new arrivals collect in the emptied queue.
        lock.unlock();
        for (const std::filesystem::path& file : group)
            StartWriteback(file);
        group.clear();
        lock.lock();
    }
}

} // namespace textfile
