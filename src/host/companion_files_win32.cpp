#include "host/companion_files.h"
#include "host/system_text_win32.h"

namespace nimbrel {

namespace {

// A local date-time as the UTC file time the file system keeps; false for an impossible date.
bool ToFileTime(const LocalDateTime& time, FILETIME& utc) {
    SYSTEMTIME system{};
    system.wYear = static_cast<WORD>(time.year);
    system.wMonth = static_cast<WORD>(time.month);
    system.wDay = static_cast<WORD>(time.day);
    system.wHour = static_cast<WORD>(time.hour);
    system.wMinute = static_cast<WORD>(time.minute);
    system.wSecond = static_cast<WORD>(time.second);
    FILETIME local;
    return SystemTimeToFileTime(&system, &local) && LocalFileTimeToFileTime(&local, &utc);
}

}  // namespace

LocalDateTime LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

bool SetFileTimes(const std::string& path, const LocalDateTime& creation,
                  const LocalDateTime& last_access, const LocalDateTime& last_write) {
    const std::wstring wide_path = WideFromUtf8(path);
    // Windows refuses a read-only file for writing; Wine run by root would not, so ask first.
    const DWORD attributes = GetFileAttributesW(wide_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    // Held without sharing only for the moment the times are set.
    const HANDLE file =
        CreateFileW(wide_path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;

    FILETIME times[3];
    const bool converted = ToFileTime(creation, times[0]) && ToFileTime(last_access, times[1]) &&
                           ToFileTime(last_write, times[2]);
    const bool set = converted && SetFileTime(file, &times[0], &times[1], &times[2]);
    CloseHandle(file);
    return set;
}

}  // namespace nimbrel
