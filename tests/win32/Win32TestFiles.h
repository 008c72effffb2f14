/*
 * Test helpers for Windows file tests. CTempFolder makes a fresh folder under the system temporary
 * folder, writes files into it, and removes it with its contents when it goes out of scope.
 * CHandle closes a raw handle when its scope ends. Neither can be copied, so the folder and the
 * handle each have a single owner.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

// A fresh folder under the system's temporary folder, removed with everything in it.
class CTempFolder {
public:
    CTempFolder() {
        wchar_t base[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH + 1, base);
        // The process id keeps runs of different processes apart, and the counter keeps apart
        // several folders within one process, for example "...-4120-0", then "...-4120-1".
        m_path =
            std::filesystem::path(base) / (L"dovadude-" + std::to_wstring(::GetCurrentProcessId()) +
                                           L"-" + std::to_wstring(s_nNext++));
        std::filesystem::create_directories(m_path);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    // Errors are ignored so that the destructor cannot throw; anything that cannot be removed is
    // left behind.
    ~CTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& Path() const { return m_path; }

    std::filesystem::path Write(const std::wstring& name, const std::vector<unsigned char>& bytes) {
        const std::filesystem::path file = m_path / name;
        // CREATE_ALWAYS replaces an existing file. With no bytes, the file is still created, just
        // left empty.
        const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        if (!bytes.empty())
            ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(handle);
        return file;
    }

private:
    std::filesystem::path m_path;
    static inline int s_nNext = 0;
};

// A handle closed with its scope.
class CHandle {
public:
    explicit CHandle(HANDLE handle) : m_handle(handle) {}
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    ~CHandle() {
        if (Valid())
            ::CloseHandle(m_handle);
    }
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null, so both count as invalid.
    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};
