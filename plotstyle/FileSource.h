#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

// Read-only access to all bytes of an existing regular file at once, with its size. On Linux the
// bytes are read into memory (a mapping would die with SIGBUS if another program truncated the
// file); on Windows they are a read-only mapped view. Released by the destructor or Release().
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
    std::span<const unsigned char> Bytes() const { return {m_pData, m_nSize}; }
    void Release();

private:
    const unsigned char* m_pData = nullptr;
    std::size_t m_nSize = 0;
#ifdef _WIN32
    void* m_hFile = nullptr;    // file handle
    void* m_hMapping = nullptr; // mapping handle
#else
    std::unique_ptr<unsigned char[]> m_buffer;
#endif
};

} // namespace plotstyle
