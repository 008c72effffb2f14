#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

// The export file: created (or emptied), written line by line, closed. Failures come back as the
// cause of a file error, whose text the user sees; the system's own error codes are mapped onto
// these causes by the platform's half of this class.

enum class FileErrorCause {
    None,
    Generic, // any other error
    FileNotFound,
    BadPath, // missing folder, invalid name, or a path of kMaxPathLength or more
    TooManyOpenFiles,
    AccessDenied, // read-only file or folder, a directory, no permission
    InvalidFile,  // invalid file handle
    DirectoryFull,
    HardwareIo,
    SharingViolation, // another program holds the file without sharing it
    LockViolation,
    DiskFull,
};

// The shortest path, in UTF-16 code units, that is refused as BadPath before the system is asked.
inline constexpr std::size_t kMaxPathLength = 260;

// The user's text for a cause, with the path in place of "%1". Empty for None.
std::u16string FileErrorText(FileErrorCause cause, std::u16string_view path);

class CTextFile {
public:
    CTextFile();
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;
    ~CTextFile(); // closes without reporting

    // Creates the file, or empties an existing one, for writing. `path` is the name as the user
    // chose it (its length decides BadPath), `systemPath` the same name for the file system.
    FileErrorCause Open(std::u16string_view path, const std::filesystem::path& systemPath);
    // For tools that must never lose the file they replace: the bytes go to a new temporary file
    // in the target's folder, and Close() flushes it to the disk and renames it over the target
    // only once everything was written. On any failure, or when the object goes away unclosed,
    // the temporary file is removed and the target stays as it was. A symbolic link is followed,
    // so the file it names is replaced. A target that exists and is not a regular file (a FIFO, a
    // device, a terminal) is written directly instead, as Open does: a FIFO that nobody reads
    // fails at once rather than waiting for a reader.
    FileErrorCause OpenReplacing(const std::filesystem::path& systemPath);
    // OpenReplacing for a name the user chose, refused for the causes Open would give before
    // anything is written: a path too long, and whatever keeps an existing file from being opened
    // for writing (read-only, a folder, held by another program). The existing file is only
    // opened to ask, never changed.
    FileErrorCause OpenReplacing(std::u16string_view path, const std::filesystem::path& systemPath);
    // Writes the bytes as they are. False once writing failed; later writes then fail too.
    bool WriteString(std::string_view bytes);
    // Writes what is still buffered and closes (and, after OpenReplacing, puts the file in place).
    // False when any of that failed.
    bool Close();
    // For a batch of replacements made durable together, Close() in two steps. After
    // OpenReplacing, CloseUnsynced() writes what is buffered and closes the temporary file without
    // waiting for the disk (on Windows it still flushes the file); the target is untouched. Once
    // every file of the batch is closed so, textfile::SyncFileSystem() puts them all on the disk
    // in one pass, and Commit() renames each over its target; textfile::SyncFolder() then makes
    // the renames durable. Until Commit(), destroying the object removes the temporary file.
    // Without OpenReplacing, CloseUnsynced() is Close() and Commit() only reports its outcome.
    bool CloseUnsynced();
    bool Commit();
    // The temporary file that a replacement is written to until Commit(); empty when there is none.
    const std::filesystem::path& PendingPath() const;
    // The system's error behind the last failed open, write or close.
    std::error_code LastError() const;

private:
    // None when `systemPath` does not exist, is not a regular file, or can be opened for writing;
    // else why not. Nothing is created or changed.
    FileErrorCause ProbeExisting(const std::filesystem::path& systemPath);
    bool Finish(bool sync);
    bool Rename(bool syncFolder);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

namespace textfile {

// Puts every file written on the file system that holds `folder` on the disk. False when that
// failed; then the batch's files must not be committed. Windows flushes each file as it is
// closed, so there it does nothing.
bool SyncFileSystem(const std::filesystem::path& folder);

// Makes the renames in `folder` survive a crash, where the file system can.
void SyncFolder(const std::filesystem::path& folder);

} // namespace textfile
