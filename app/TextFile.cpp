/*
 * Turns a FileErrorCause into the message the user sees, with the file's path in place of %1.
 */
#include "TextFile.h"

namespace {

// Each cause has one message with a single %1, except None, which has no text. The return after
// the switch covers a value outside the named causes.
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
    return u"An unknown error occurred while accessing %1.";
}

} // namespace

// Only the first %1 is replaced. For DiskFull and "a.csv" the text is "Disk full while accessing "
// + "a.csv" + ".". A format with no %1 comes back as it is, so None gives an empty text.
std::u16string FileErrorText(FileErrorCause cause, std::u16string_view path) {
    const std::u16string_view format = FileErrorFormat(cause);
    std::u16string text;
    const std::size_t at = format.find(u"%1");
    if (at == std::u16string_view::npos)
        return std::u16string(format);
    // The two characters of %1 leave the format, so this reserve always covers the result.
    text.reserve(format.size() + path.size());
    text.append(format.substr(0, at)).append(path).append(format.substr(at + 2));
    return text;
}
