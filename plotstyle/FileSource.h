#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

// Read-only access to the bytes of an existing regular file, handed out in order, piece by piece.
// On Linux the file is read a piece at a time into a small buffer (a mapping would die with
// SIGBUS if another program truncated the file); on Windows the pieces are one read-only mapped
// view of the whole file. Released by the destructor or Release().
namespace plotstyle {

enum class FileSourceOutcome {
    Opened,
    CannotOpen,          // missing, not permitted, a directory, FIFO, socket or device
    CannotCreateMapping, // empty file
    CannotMapView,       // reading failed after opening
    TooLarge,            // 4 GiB or more; not read
};

class CFileSource {
public:
    CFileSource() = default;
    CFileSource(const CFileSource&) = delete;
    CFileSource& operator=(const CFileSource&) = delete;
    ~CFileSource();

    FileSourceOutcome Open(const std::filesystem::path& path);
    // The next piece of the file, valid until the next call; empty once the file has been handed
    // out whole. CannotMapView when reading failed.
    FileSourceOutcome NextPiece(std::span<const unsigned char>& piece);
    void Release();

private:
#ifdef _WIN32
    const unsigned char* m_pData = nullptr; // the mapped view
    std::size_t m_nSize = 0;
    bool m_bHandedOut = false;
    void* m_hFile = nullptr;    // file handle
    void* m_hMapping = nullptr; // mapping handle
#else
    int m_fd = -1;
    std::uint64_t m_nLeft = 0; // bytes still to read: the size seen at opening bounds the file
    // Small enough to stay in the processor's cache while it is inflated, large enough that the
    // system calls cost nothing next to the inflation.
    std::array<unsigned char, 64 * 1024> m_buffer;
#endif
};

} // namespace plotstyle
