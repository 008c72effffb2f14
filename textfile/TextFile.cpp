/*
 * Holds the parts of CTextFile and its helpers that do not depend on the platform. These are the
 * user's error texts, the choice of the file to replace and of a temporary name beside it, and the
 * splitting of Close into its two steps. OpenReplacing for a user-chosen name checks length and
 * probes an existing file before delegating to the platform's OpenReplacing. Close runs Finish
 * then Rename, and Finish must succeed before anything is renamed.
 */
#include "TextFile.h"

#include <random>

#include "TextFileReplace.h"

namespace {

std::u16string_view FileErrorFormat(FileErrorCause cause) {
    switch (cause) {
    case FileErrorCause::None:
        return {};
    case FileErrorCause::Generic:
        return u"An unknown error occurred while accessing %1.";
    case FileErrorCause::FileNotFound:
        return u"%1 was not found.";
    case FileErrorCause::BadPath:
        return u"%1 contains an incorrect path.";
    case FileErrorCause::TooManyOpenFiles:
        return u"Could not open %1 because there are too many open files.";
    case FileErrorCause::AccessDenied:
        return u"Access to %1 was denied.";
    case FileErrorCause::InvalidFile:
        return u"An incorrect file handle was associated with %1.";
    case FileErrorCause::DirectoryFull:
        return u"Could not create %1 because the directory is full.";
    case FileErrorCause::HardwareIo:
        return u"Encountered a hardware I/O error while accessing %1.";
    case FileErrorCause::SharingViolation:
        return u"Encountered a sharing violation while accessing %1.";
    case FileErrorCause::LockViolation:
        return u"Encountered a locking violation while accessing %1.";
    case FileErrorCause::DiskFull:
        return u"Disk full while accessing %1.";
    }
    // Reached only for a value outside the listed enumerators, which gets the same text as
    // Generic.
    return u"An unknown error occurred while accessing %1.";
}

} // namespace

std::u16string FileErrorText(FileErrorCause cause, std::u16string_view path) {
    const std::u16string_view format = FileErrorFormat(cause);
    std::u16string text;
    const std::size_t at = format.find(u"%1");
    // None has an empty format, so it finds no "%1" and comes back empty.
    if (at == std::u16string_view::npos)
        return std::u16string(format);
    text.reserve(format.size() + path.size());
    // Only the first "%1" is replaced: "Disk full while accessing %1." with path "out.csv" gives
    // "Disk full while accessing out.csv."
    text.append(format.substr(0, at)).append(path).append(format.substr(at + 2));
    return text;
}

namespace textfile {

std::filesystem::path FileToReplace(const std::filesystem::path& target) {
    std::error_code error;
    // If the check fails with an error, the path is treated as not a link and replaced as named.
    if (!std::filesystem::is_symlink(target, error))
        return target;
    std::filesystem::path resolved = std::filesystem::canonical(target, error);
    // A link that leads nowhere is replaced itself, as a file that does not exist yet.
    return error ? target : resolved;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target, std::uint64_t salt) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string name = ".dovadude-";
    // Sixteen hex digits from the highest nibble down, so salt 0x1f gives
    // ".dovadude-000000000000001f.tmp".
    for (int shift = 60; shift >= 0; shift -= 4)
        name += Digits[salt >> shift & 0xF];
    name += ".tmp";
    return target.parent_path() / name;
}

std::uint64_t TemporarySalt() {
    static std::random_device device;
    static std::uint64_t counter = 0;
    // The cast comes before the shift so that the first draw lands in the upper 32 bits; the
    // counter makes two calls in one process differ even if the device repeats itself.
    return (std::uint64_t(device()) << 32 ^ device()) + ++counter;
}

} // namespace textfile

FileErrorCause CTextFile::OpenReplacing(std::u16string_view path,
                                        const std::filesystem::path& systemPath) {
    // Same length rule as Open, so a name too long is refused before the file system is touched.
    if (path.size() >= kMaxPathLength)
        return FileErrorCause::BadPath;
    const FileErrorCause cause = ProbeExisting(systemPath);
    return cause != FileErrorCause::None ? cause : OpenReplacing(systemPath);
}

// Both systems close in the same two steps; only the steps differ.
bool CTextFile::Close() {
    // If Finish fails, the short-circuit skips Rename, so the target is never replaced by an
    // incomplete file.
    return Finish(true) && Rename(true);
}

bool CTextFile::CloseUnsynced() {
    return Finish(false);
}

// The folder is not synced here; SyncFolder does it once for the whole batch.
bool CTextFile::Commit() {
    return Rename(false);
}
