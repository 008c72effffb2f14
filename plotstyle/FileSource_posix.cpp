#include "FileSource.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace plotstyle {

namespace {

class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    ~CFileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

CFileSource::~CFileSource() {
    Release();
}

void CFileSource::Release() {
    m_buffer.reset();
    m_pData = nullptr;
    m_nSize = 0;
}

FileSourceOutcome CFileSource::Open(const std::filesystem::path& path) {
    Release();
    // O_NONBLOCK: opening a FIFO without a writer, or a device, must not hang the viewer.
    CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        return FileSourceOutcome::CannotOpen;
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileSourceOutcome::CannotOpen;
    if (status.st_size == 0)
        return FileSourceOutcome::CannotCreateMapping;
    if (static_cast<std::uint64_t>(status.st_size) >= (std::uint64_t{1} << 32))
        return FileSourceOutcome::TooLarge;

    const std::size_t size = static_cast<std::size_t>(status.st_size);
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size]);
    if (!buffer)
        return FileSourceOutcome::CannotMapView;
    // Read what the file holds now: if another program shortens it meanwhile, the bytes that
    // were read are the file; if it grows, the size seen at opening bounds what is read.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.Get(), buffer.get() + done, size - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileSourceOutcome::CannotMapView;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (done == 0)
        return FileSourceOutcome::CannotCreateMapping;
    m_buffer = std::move(buffer);
    m_pData = m_buffer.get();
    m_nSize = done;
    return FileSourceOutcome::Opened;
}

} // namespace plotstyle
