#include <windows.h>

// Stands in for the user's mail program: writes the link it was started with (its second
// argument, as UTF-16) into the file named by its first.
int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    ::WriteFile(file, argv[2], static_cast<DWORD>(::lstrlenW(argv[2]) * sizeof(wchar_t)), &written,
                nullptr);
    ::CloseHandle(file);
    return 0;
}
