#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace textfile {

// For a batch of files made durable together by one SyncFileSystem() at the end: starts putting
// each finished file on the disk, on a thread of its own, while the caller makes the next ones,
// so that the flush at the end has less left to wait for. Only a head start: whether the files
// are on the disk is still the flush's to say. Where the system cannot start a file's writeback
// on its own, it does nothing.
class CEarlyWriteback {
public:
    CEarlyWriteback();
    CEarlyWriteback(const CEarlyWriteback&) = delete;
    CEarlyWriteback& operator=(const CEarlyWriteback&) = delete;
    ~CEarlyWriteback(); // Stop()

    // `file` was written and closed; its writeback may start.
    void Start(std::filesystem::path file);
    // Drops what has not been started yet and waits for the thread to end.
    void Stop();

    // Files are started in groups of this many, so that the thread wakes rarely.
    static constexpr std::size_t kGroup = 16;

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::filesystem::path> m_waiting;
    bool m_bStopping = false;
    std::thread m_thread;
};

} // namespace textfile
