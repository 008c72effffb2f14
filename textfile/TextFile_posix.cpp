#include "TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "TextFileReplace.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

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

// Without O_NONBLOCK a FIFO that nobody reads would hang the caller here for good; with it that
// open fails (ENXIO), and every other kind of file opens as before.
int OpenForWriting(const std::filesystem::path& path, int flags, mode_t mode) {
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fd;
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

// The new file takes the old one's permissions, and its owner where the system lets us.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root may give a file away; the mode alone is kept then.
    }
    ::fchmod(fd, old.st_mode & 07777);
}

// So that the rename itself survives a crash; some file systems cannot, which costs nothing.
void SyncFolderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

struct CTextFile::Impl {
    int m_fd = -1;
    bool m_bFailed = false;
    int m_nError = 0;
    std::vector<char> m_buffer;
    // Set while a replacement is pending: written to m_temporary, renamed to m_target on Close.
    std::filesystem::path m_temporary;
    std::filesystem::path m_target;

    bool Fail() {
        m_nError = errno;
        m_bFailed = true;
        return false;
    }
    bool Flush() {
        if (!m_bFailed && !m_buffer.empty() && !WriteAll(m_fd, m_buffer.data(), m_buffer.size()))
            Fail();
        m_buffer.clear();
        return !m_bFailed;
    }
    void Opened(int fd) {
        m_fd = fd;
        m_buffer.reserve(kBufferSize);
    }
    FileErrorCause OpenFailed() {
        m_nError = errno;
        return CauseFromErrno(m_nError);
    }
    void RemoveTemporary() {
        if (!m_temporary.empty())
            ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
};

CTextFile::CTextFile() : m_pImpl(std::make_unique<Impl>()) {}

CTextFile::~CTextFile() {
    if (m_pImpl->m_fd >= 0)
        ::close(m_pImpl->m_fd);
    m_pImpl->RemoveTemporary();
}

FileErrorCause CTextFile::Open(std::u16string_view path, const std::filesystem::path& systemPath) {
    if (path.size() >= kMaxPathLength)
        return FileErrorCause::BadPath;
    const int fd = OpenForWriting(systemPath, O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return m_pImpl->OpenFailed();
    m_pImpl->Opened(fd);
    return FileErrorCause::None;
}

FileErrorCause CTextFile::OpenReplacing(const std::filesystem::path& systemPath) {
    Impl& impl = *m_pImpl;
    struct stat old {};
    const bool exists = ::stat(systemPath.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        const int fd = OpenForWriting(systemPath, 0, 0);
        if (fd < 0)
            return impl.OpenFailed();
        impl.Opened(fd);
        return FileErrorCause::None;
    }
    // Renaming over a file needs only the folder's permission; a file the user made read-only is
    // refused all the same, as writing into it would be.
    if (exists && ::access(systemPath.c_str(), W_OK) != 0)
        return impl.OpenFailed();
    const std::filesystem::path target = textfile::FileToReplace(systemPath);
    for (int attempt = 1;; ++attempt) {
        const std::filesystem::path temporary =
            textfile::TemporaryBeside(target, textfile::TemporarySalt());
        const int fd = OpenForWriting(temporary, O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST && attempt < textfile::TemporaryAttempts)
            continue;
        if (fd < 0)
            return impl.OpenFailed();
        if (exists)
            KeepOwnerAndMode(fd, old);
        impl.Opened(fd);
        impl.m_temporary = temporary;
        impl.m_target = target;
        return FileErrorCause::None;
    }
}

FileErrorCause CTextFile::ProbeExisting(const std::filesystem::path& systemPath) {
    struct stat old {};
    if (::stat(systemPath.c_str(), &old) != 0)
        return errno == ENOENT ? FileErrorCause::None : m_pImpl->OpenFailed();
    // A FIFO or a device is not opened twice: a reader would take the first close for the end.
    if (!S_ISREG(old.st_mode))
        return FileErrorCause::None;
    const int fd = OpenForWriting(systemPath, 0, 0);
    if (fd < 0)
        return m_pImpl->OpenFailed();
    ::close(fd);
    return FileErrorCause::None;
}

bool CTextFile::WriteString(std::string_view bytes) {
    Impl& impl = *m_pImpl;
    if (impl.m_fd < 0 || impl.m_bFailed)
        return false;
    if (impl.m_buffer.size() + bytes.size() > kBufferSize && !impl.Flush())
        return false;
    if (bytes.size() >= kBufferSize)
        return WriteAll(impl.m_fd, bytes.data(), bytes.size()) || impl.Fail();
    impl.m_buffer.insert(impl.m_buffer.end(), bytes.begin(), bytes.end());
    return true;
}

bool CTextFile::Finish(bool sync) {
    Impl& impl = *m_pImpl;
    if (impl.m_fd < 0)
        return false;
    const bool replacing = !impl.m_temporary.empty();
    bool done = impl.Flush();
    std::vector<char>().swap(impl.m_buffer); // a batch holds many closed files at once
    // The content must be on the disk before the name points at it, or a crash could leave an
    // empty file where the old one was.
    if (done && replacing && sync && ::fsync(impl.m_fd) != 0)
        done = impl.Fail();
    if (::close(impl.m_fd) != 0 && done)
        done = impl.Fail();
    impl.m_fd = -1;
    if (!done)
        impl.RemoveTemporary();
    return done;
}

bool CTextFile::Rename(bool syncFolder) {
    Impl& impl = *m_pImpl;
    if (impl.m_fd >= 0 || impl.m_bFailed)
        return false;
    if (impl.m_temporary.empty())
        return true;
    if (::rename(impl.m_temporary.c_str(), impl.m_target.c_str()) != 0) {
        const bool failed = impl.Fail();
        impl.RemoveTemporary();
        return failed;
    }
    impl.m_temporary.clear();
    if (syncFolder)
        SyncFolderOf(impl.m_target);
    return true;
}

namespace textfile {

bool SyncFileSystem(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
#ifdef __linux__
    const bool synced = ::syncfs(fd) == 0;
#else
    ::sync();
    const bool synced = true;
#endif
    ::close(fd);
    return synced;
}

void SyncFolder(const std::filesystem::path& folder) {
    SyncFolderOf(folder / ".");
}

} // namespace textfile

std::error_code CTextFile::LastError() const {
    return {m_pImpl->m_nError, std::generic_category()};
}

const std::filesystem::path& CTextFile::PendingPath() const {
    return m_pImpl->m_temporary;
}
