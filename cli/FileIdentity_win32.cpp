#include "FileIdentity.h"

#include <windows.h>

namespace cli {

std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path) {
    // Asking for no access still opens files that others hold, and folders too.
    const HANDLE file =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != FALSE;
    ::CloseHandle(file);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

} // namespace cli
