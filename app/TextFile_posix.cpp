/*
 * Writes a text file with POSIX calls: Open creates or truncates it, WriteString gathers bytes in
 * a buffer of kBufferSize, and Close writes what is left and closes it. The descriptor, the buffer
 * and a failure flag live in Impl. Once a write fails, the flag stays set and every later
 * WriteString and Close returns false. An error from open becomes a FileErrorCause through
 * CauseFromErrno.
 */
#include "TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Groups errno values into the causes that the messages know; any other value is Generic.
FileErrorCause CauseFromErrno(int error) {
    switch (error) {
    case ENOENT: // with O_CREAT: a folder on the way is missing
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ:
        return FileErrorCause::BadPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileErrorCause::AccessDenied;
    case EMFILE:
    case ENFILE:
        return FileErrorCause::TooManyOpenFiles;
    case EBADF:
        return FileErrorCause::InvalidFile;
    case EIO:
        return FileErrorCause::HardwareIo;
    case ETXTBSY: // a running program's file
    case EBUSY:
        return FileErrorCause::SharingViolation;
    case ENOSPC:
    case EDQUOT:
        return FileErrorCause::DiskFull;
    default:
        return FileErrorCause::Generic;
    }
}

// write may take fewer bytes than asked, so the loop carries on from where it stopped. An
// interrupted call is retried, and any other error returns false.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

struct CTextFile::Impl {
    int m_fd = -1;
    bool m_bFailed = false;
    std::vector<char> m_buffer;

    // After a failure the buffered bytes are dropped unwritten, and the result stays false.
    bool Flush() {
        if (!m_bFailed && !m_buffer.empty() && !WriteAll(m_fd, m_buffer.data(), m_buffer.size()))
            m_bFailed = true;
        m_buffer.clear();
        return !m_bFailed;
    }
};

CTextFile::CTextFile() : m_pImpl(std::make_unique<Impl>()) {}

// A file never passed to Close is closed here without its buffer being written.
CTextFile::~CTextFile() {
    if (m_pImpl->m_fd >= 0)
        ::close(m_pImpl->m_fd);
}

FileErrorCause CTextFile::Open(std::u16string_view path, const std::filesystem::path& systemPath) {
    // A path of kMaxPathLength units or more is refused before the system is asked.
    if (path.size() >= kMaxPathLength)
        return FileErrorCause::BadPath;
    // Without O_NONBLOCK a FIFO that nobody reads would hang the dialog here for good; with it
    // that open fails (ENXIO) and every other kind of file opens as before.
    int fd;
    do
        fd =
            ::open(systemPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return CauseFromErrno(errno);
    // Blocking is restored so that writes wait for the file rather than fail with EAGAIN. If the
    // flags cannot be read, they are left as they are.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_pImpl->m_fd = fd;
    m_pImpl->m_buffer.reserve(kBufferSize);
    return FileErrorCause::None;
}

bool CTextFile::WriteString(std::string_view bytes) {
    Impl& impl = *m_pImpl;
    if (impl.m_fd < 0 || impl.m_bFailed)
        return false;
    // The buffer is flushed first when the new bytes would not fit. With 60 KiB buffered and 8 KiB
    // more, the 60 KiB go out and the 8 KiB start a new buffer.
    if (impl.m_buffer.size() + bytes.size() > kBufferSize && !impl.Flush())
        return false;
    // By now the buffer is empty, so bytes of kBufferSize or more go straight to the file in
    // order, without being copied.
    if (bytes.size() >= kBufferSize) {
        impl.m_bFailed = !WriteAll(impl.m_fd, bytes.data(), bytes.size());
        return !impl.m_bFailed;
    }
    impl.m_buffer.insert(impl.m_buffer.end(), bytes.begin(), bytes.end());
    return true;
}

bool CTextFile::Close() {
    Impl& impl = *m_pImpl;
    // A second Close returns false, since the first sets m_fd to -1.
    if (impl.m_fd < 0)
        return false;
    const bool flushed = impl.Flush();
    // The file is closed even when the flush failed, and either failure makes the result false.
    const bool closed = ::close(impl.m_fd) == 0;
    impl.m_fd = -1;
    return flushed && closed;
}
