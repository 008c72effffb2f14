#include "FileSource.h"

#include <cstdint>
#include <windows.h>

namespace plotstyle {

CFileSource::~CFileSource() {
    Release();
}

void CFileSource::Release() {
    if (m_pData != nullptr)
        ::UnmapViewOfFile(m_pData);
    if (m_hMapping != nullptr)
        ::CloseHandle(m_hMapping);
    if (m_hFile != nullptr)
        ::CloseHandle(m_hFile);
    m_pData = nullptr;
    m_nSize = 0;
    m_bHandedOut = false;
    m_hMapping = nullptr;
    m_hFile = nullptr;
}

FileSourceOutcome CFileSource::Open(const std::filesystem::path& path) {
    Release();
    // Sharing only for reading: nobody can write or shorten the file while the view is read,
    // and a file that another program is writing is not opened at all.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FileSourceOutcome::CannotOpen;
    m_hFile = file;

    // The mapping has no name: a named one is shared by every process of the session, so a
    // second viewer loading at the same moment, or any program that created the name first,
    // would hand this one a view of some other file.
    m_hMapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (m_hMapping == nullptr) {
        Release();
        return FileSourceOutcome::CannotCreateMapping;
    }
    const void* view = ::MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        Release();
        return FileSourceOutcome::CannotMapView;
    }
    m_pData = static_cast<const unsigned char*>(view);

    // The whole size, not only its low 32 bits, so that a file of 4 GiB or more is refused
    // instead of being read as a small one.
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        Release();
        return FileSourceOutcome::CannotMapView;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) >= (std::uint64_t{1} << 32)) {
        Release();
        return FileSourceOutcome::TooLarge;
    }
    m_nSize = static_cast<std::size_t>(size.QuadPart);
    return FileSourceOutcome::Opened;
}

FileSourceOutcome CFileSource::NextPiece(std::span<const unsigned char>& piece) {
    // The view holds the whole file: one piece, inflated straight out of it.
    piece = {};
    if (!m_bHandedOut && m_pData != nullptr)
        piece = {m_pData, m_nSize};
    m_bHandedOut = true;
    return FileSourceOutcome::Opened;
}

} // namespace plotstyle
