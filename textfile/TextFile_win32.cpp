#include "TextFile.h"

#include <windows.h>

#include "TextFileReplace.h"

namespace {

// The system's error codes grouped into the causes whose texts the user sees, in the manner of
// the file exceptions of the Windows class libraries.
FileErrorCause CauseFromError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_DISK_CHANGE:
        return FileErrorCause::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_WRONG_DISK:
    case ERROR_DUP_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_NAME:
    case ERROR_SHARING_PAUSED:
    case ERROR_ALREADY_ASSIGNED:
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_LEVEL:
    case ERROR_NO_VOLUME_LABEL:
    case ERROR_DIR_NOT_ROOT:
    case ERROR_LABEL_TOO_LONG:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_META_EXPANSION_TOO_LONG:
    case ERROR_DIRECTORY:
        return FileErrorCause::BadPath;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_SHARING_BUFFER_EXCEEDED:
    case ERROR_TOO_MANY_NAMES:
    case ERROR_NO_MORE_SEARCH_HANDLES:
        return FileErrorCause::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_WRITE_PROTECT:
    case ERROR_WRITE_FAULT:
    case ERROR_NETWORK_BUSY:
    case ERROR_BAD_NET_RESP:
    case ERROR_NETNAME_DELETED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_REQ_NOT_ACCEP:
    case ERROR_FILE_EXISTS:
    case ERROR_CANNOT_MAKE:
    case ERROR_INVALID_PASSWORD:
    case ERROR_BUSY:
    case ERROR_ALREADY_EXISTS:
    case ERROR_SWAPERROR:
        return FileErrorCause::AccessDenied;
    case ERROR_INVALID_HANDLE:
    case ERROR_BAD_FORMAT:
    case ERROR_NOT_DOS_DISK:
    case ERROR_BAD_REM_ADAP:
    case ERROR_BAD_DEV_TYPE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_INVALID_ORDINAL:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_BAD_EXE_FORMAT:
        return FileErrorCause::InvalidFile;
    case ERROR_NO_SPOOL_SPACE:
        return FileErrorCause::DirectoryFull;
    case ERROR_BAD_UNIT:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_ADAP_HDW_ERR:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NET_WRITE_FAULT:
    case ERROR_INVALID_CATEGORY:
    case ERROR_OPERATION_ABORTED:
    case ERROR_IO_INCOMPLETE:
    case ERROR_IO_PENDING:
        return FileErrorCause::HardwareIo;
    case ERROR_SHARING_VIOLATION:
        return FileErrorCause::SharingViolation;
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
    case ERROR_LOCK_FAILED:
        return FileErrorCause::LockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return FileErrorCause::DiskFull;
    default:
        return FileErrorCause::Generic;
    }
}

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

// Each line goes to the system as it comes: the CSV is written a line at a time, and a failure,
// a full disk above all, shows at the line that met it.
struct CTextFile::Impl {
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    bool m_bFailed = false;
    DWORD m_dwError = 0;
    // Set while a replacement is pending: written to m_temporary, renamed to m_target on Close.
    std::filesystem::path m_temporary;
    std::filesystem::path m_target;

    bool Fail() {
        m_dwError = ::GetLastError();
        m_bFailed = true;
        return false;
    }
    FileErrorCause OpenFailed() {
        m_dwError = ::GetLastError();
        return CauseFromError(m_dwError);
    }
    void RemoveTemporary() {
        if (!m_temporary.empty())
            ::DeleteFileW(m_temporary.c_str());
        m_temporary.clear();
    }
};

namespace {

// A device (NUL, CON) or a pipe, which is written directly; a file or folder, or nothing there,
// when the answer is false.
bool IsExistingNonDiskFile(const std::filesystem::path& path) {
    const HANDLE probe =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = ::GetFileType(probe);
    ::CloseHandle(probe);
    return type != FILE_TYPE_DISK;
}

} // namespace

CTextFile::CTextFile() : m_pImpl(std::make_unique<Impl>()) {}

CTextFile::~CTextFile() {
    if (m_pImpl->m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_pImpl->m_hFile);
    m_pImpl->RemoveTemporary();
}

FileErrorCause CTextFile::Open(std::u16string_view path, const std::filesystem::path& systemPath) {
    if (path.size() >= kMaxPathLength)
        return FileErrorCause::BadPath;
    // No sharing while the export runs; an existing file is emptied.
    const HANDLE file = ::CreateFileW(systemPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return m_pImpl->OpenFailed();
    m_pImpl->m_hFile = file;
    return FileErrorCause::None;
}

FileErrorCause CTextFile::OpenReplacing(const std::filesystem::path& systemPath) {
    Impl& impl = *m_pImpl;
    if (IsExistingNonDiskFile(systemPath)) {
        const HANDLE device =
            ::CreateFileW(systemPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (device == INVALID_HANDLE_VALUE)
            return impl.OpenFailed();
        impl.m_hFile = device;
        return FileErrorCause::None;
    }
    const std::filesystem::path target = textfile::FileToReplace(systemPath);
    // A file the user made read-only is refused before anything is written, as writing into it
    // would be: not every system refuses to move another file over it.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return impl.OpenFailed();
    }
    for (int attempt = 1;; ++attempt) {
        const std::filesystem::path temporary =
            textfile::TemporaryBeside(target, textfile::TemporarySalt());
        const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS &&
            attempt < textfile::TemporaryAttempts)
            continue;
        if (file == INVALID_HANDLE_VALUE)
            return impl.OpenFailed();
        impl.m_hFile = file;
        impl.m_temporary = temporary;
        impl.m_target = target;
        return FileErrorCause::None;
    }
}

FileErrorCause CTextFile::ProbeExisting(const std::filesystem::path& systemPath) {
    // A pipe is not opened twice: the first opening would take the instance the second needs.
    if (IsExistingNonDiskFile(systemPath))
        return FileErrorCause::None;
    // Open's CREATE_ALWAYS refuses a hidden or system file; so is it here.
    const DWORD attributes = ::GetFileAttributesW(systemPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return m_pImpl->OpenFailed();
    }
    // Without sharing, as Open asks for it: a file another program holds is found here, before
    // anything is written, and so is a read-only file or a folder.
    const HANDLE file = ::CreateFileW(systemPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? FileErrorCause::None
                                                        : m_pImpl->OpenFailed();
    ::CloseHandle(file);
    return FileErrorCause::None;
}

bool CTextFile::WriteString(std::string_view bytes) {
    Impl& impl = *m_pImpl;
    if (impl.m_hFile == INVALID_HANDLE_VALUE || impl.m_bFailed)
        return false;
    return WriteAll(impl.m_hFile, bytes.data(), bytes.size()) || impl.Fail();
}

bool CTextFile::Finish(bool) {
    Impl& impl = *m_pImpl;
    if (impl.m_hFile == INVALID_HANDLE_VALUE)
        return false;
    const bool replacing = !impl.m_temporary.empty();
    bool done = !impl.m_bFailed;
    // The content must be on the disk before the name points at it.
    if (done && replacing && !::FlushFileBuffers(impl.m_hFile))
        done = impl.Fail();
    if (!::CloseHandle(impl.m_hFile) && done)
        done = impl.Fail();
    impl.m_hFile = INVALID_HANDLE_VALUE;
    if (!done)
        impl.RemoveTemporary();
    return done;
}

bool CTextFile::Rename(bool) {
    Impl& impl = *m_pImpl;
    if (impl.m_hFile != INVALID_HANDLE_VALUE || impl.m_bFailed)
        return false;
    if (impl.m_temporary.empty())
        return true;
    // A target made read-only since it was opened makes the move fail.
    if (::MoveFileExW(impl.m_temporary.c_str(), impl.m_target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        impl.m_temporary.clear();
        return true;
    }
    const bool failed = impl.Fail();
    impl.RemoveTemporary();
    return failed;
}

namespace textfile {

bool SyncFileSystem(const std::filesystem::path&) {
    return true;
}

void SyncFolder(const std::filesystem::path&) {}

} // namespace textfile

std::error_code CTextFile::LastError() const {
    return {static_cast<int>(m_pImpl->m_dwError), std::system_category()};
}

const std::filesystem::path& CTextFile::PendingPath() const {
    return m_pImpl->m_temporary;
}
