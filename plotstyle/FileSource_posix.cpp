#include "FileSource.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plotstyle {

CFileSource::~CFileSource() {
    Release();
}

void CFileSource::Release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_nLeft = 0;
}

FileSourceOutcome CFileSource::Open(const std::filesystem::path& path) {
    Release();
    // O_NONBLOCK: opening a FIFO without a writer, or a device, must not hang the viewer.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        return FileSourceOutcome::CannotOpen;
    struct stat status {};
    FileSourceOutcome outcome = FileSourceOutcome::Opened;
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))
        outcome = FileSourceOutcome::CannotOpen;
    else if (status.st_size == 0)
        outcome = FileSourceOutcome::CannotCreateMapping;
    else if (static_cast<std::uint64_t>(status.st_size) >= (std::uint64_t{1} << 32))
        outcome = FileSourceOutcome::TooLarge;
    if (outcome != FileSourceOutcome::Opened) {
        Release();
        return outcome;
    }
    m_nLeft = static_cast<std::uint64_t>(status.st_size);
    return FileSourceOutcome::Opened;
}

FileSourceOutcome CFileSource::NextPiece(std::span<const unsigned char>& piece) {
    piece = {};
    // Read what the file holds now: if another program shortens it meanwhile, the bytes that
    // were read are the file; if it grows, the size seen at opening bounds what is read.
    while (m_nLeft > 0) {
        const std::size_t wanted =
            m_nLeft < m_buffer.size() ? static_cast<std::size_t>(m_nLeft) : m_buffer.size();
        const ssize_t got = ::read(m_fd, m_buffer.data(), wanted);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileSourceOutcome::CannotMapView;
        }
        if (got == 0) {
            m_nLeft = 0;
            break;
        }
        m_nLeft -= static_cast<std::uint64_t>(got);
        piece = {m_buffer.data(), static_cast<std::size_t>(got)};
        break;
    }
    return FileSourceOutcome::Opened;
}

} // namespace plotstyle
