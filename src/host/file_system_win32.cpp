#include <algorithm>
#include <string>
#include <utility>

#include "host/file_system.h"
#include "host/system_text_win32.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

constexpr std::string_view kPlaceOperation = "cannot put file in place";

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now; false when the system reports a failure (data not written).
    bool Close() {
        const bool closed = !valid() || CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE handle_;
};

// Views, so that nothing between the failing call and GetLastError() allocates.
[[noreturn]] void Fail(std::string_view operation, std::string_view path,
                       DWORD error = GetLastError()) {
    throw FileError(std::string(operation), std::string(path), SystemMessage(error));
}

// The path as the W functions take it. A NUL inside would cut it short and so name another file.
std::wstring SystemPath(const std::string& path, std::string_view operation) {
    if (path.find('\0') != std::string::npos) Fail(operation, path, ERROR_INVALID_NAME);
    return WideFromUtf8(path);
}

// The folder part of `path`, with its separator; empty for a bare name.
std::wstring FolderPart(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// A new, empty file in the folder of `path` under a name nobody can foretell, so that renaming
// it over `path` stays on one volume. CREATE_NEW never opens an existing file or link, and
// without sharing nobody else opens, renames or deletes it while it is written.
Handle CreateFileBeside(const std::wstring& path, std::wstring& name) {
    for (int attempt = 0;; ++attempt) {
        name = FolderPart(path) + WideFromUtf8(TemporaryFileName(GetCurrentProcessId()));
        Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid() || GetLastError() != ERROR_FILE_EXISTS || attempt == 10) return file;
    }
}

// The process that wrote a temporary file has ended.
bool ProcessEnded(unsigned long process_id) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process_id));
    if (process == nullptr) {
        // No such process; a process of another user (access denied) still counts.
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD exit_code = 0;
    const bool ended = GetExitCodeProcess(process, &exit_code) && exit_code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

}  // namespace

bool FileExists(const std::string& path) {
    if (path.find('\0') != std::string::npos) return false;
    // The attributes of exactly this path: unlike a directory search, no pattern is ever matched.
    const std::wstring wide = WideFromUtf8(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link counts by what it points to.
        Handle target(CreateFileW(wide.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (!target.valid() || !GetFileInformationByHandle(target.get(), &info)) return false;
        attributes = info.dwFileAttributes;
    }
    constexpr DWORD kNotOrdinary =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & kNotOrdinary) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    // The volume and the file's index on it name a file, whatever path led there.
    const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        if (path.find('\0') != std::string::npos) return false;
        // No access asked for: only the file's information is read, and nobody is kept out.
        const Handle file(CreateFileW(WideFromUtf8(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file.valid() && GetFileInformationByHandle(file.get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    return identity(a, first) && identity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) Fail("cannot find the program folder", "");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(std::min(path.size(), path.find_last_of(L"\\/")));
    return Utf8FromWide(path);
}

std::string ReadFileBytes(const std::string& path, const std::string& operation,
                          std::size_t limit) {
    Handle file(CreateFileW(SystemPath(path, operation).c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) Fail(operation, path);
    // A pipe or a device could keep the program waiting for ever.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        throw FileError(operation, path, "not an ordinary file");
    }
    std::string bytes;
    std::string buffer(1 << 16, '\0');
    while (bytes.size() < limit) {
        DWORD count = 0;
        const auto wanted = static_cast<DWORD>(std::min(buffer.size(), limit - bytes.size()));
        if (!ReadFile(file.get(), buffer.data(), wanted, &count, nullptr)) Fail(operation, path);
        if (count == 0) break;
        bytes.append(buffer, 0, count);
    }
    return bytes;
}

void WriteNewFile(const std::string& path, std::string_view bytes, Replace replace,
                  const std::string& operation) {
    const std::wstring destination = SystemPath(path, operation);
    const DWORD attributes = GetFileAttributesW(destination.c_str());
    if (replace == Replace::Allowed && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        Fail(operation, path, ERROR_ACCESS_DENIED);
    }

    RemoveLeftovers(Utf8FromWide(FolderPart(destination)));
    std::wstring temporary;
    Handle file = CreateFileBeside(destination, temporary);
    if (!file.valid()) Fail(operation, path);
    const auto give_up = [&](std::string_view failed, DWORD error) {
        file.Close();
        DeleteFileW(temporary.c_str());
        Fail(failed, path, error);
    };
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), piece, &written, nullptr)) {
            give_up(operation, GetLastError());
        }
        if (written == 0) give_up(operation, ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    if (!FlushFileBuffers(file.get())) give_up(operation, GetLastError());
    if (!file.Close()) give_up(operation, GetLastError());
    // Without REPLACE_EXISTING any file at the target, also a hidden or system one, makes the
    // move fail and stays as it was.
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (replace == Replace::Allowed ? MOVEFILE_REPLACE_EXISTING : 0);
    // Another run replacing the same file at this moment holds it for an instant, which Windows
    // reports as a refusal: such a refusal is tried again for a while before it counts.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temporary.c_str(), destination.c_str(), flags)) return;
        const DWORD error = GetLastError();
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!busy || attempt == 40) give_up(kPlaceOperation, error);
        Sleep(25);
    }
}

bool CreatingFilesDenied(const std::string& folder) {
    std::wstring name = WideFromUtf8(folder);
    if (!name.empty() && name.back() != L'\\' && name.back() != L'/') name += L'\\';
    name += WideFromUtf8(TemporaryFileName(GetCurrentProcessId()));
    // Gone again when the handle closes; a name of the program's own pattern, so that the
    // leftover sweep takes it should the program end in between.
    Handle probe(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return !probe.valid() && GetLastError() == ERROR_ACCESS_DENIED;
}

void RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& operation) {
    const std::wstring source = SystemPath(from, operation);
    const std::wstring destination = SystemPath(to, operation);
    // Without REPLACE_EXISTING a file at `to` makes the move fail and stays as it was.
    if (!MoveFileExW(source.c_str(), destination.c_str(), MOVEFILE_WRITE_THROUGH)) {
        Fail(operation, from);
    }
}

void MakeFolders(const std::string& folder, const std::string& operation) {
    const std::wstring wide = SystemPath(folder, operation);
    if (CreateDirectoryW(wide.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return;
    const DWORD error = GetLastError();
    const std::size_t cut = folder.find_last_of("\\/");
    if (error != ERROR_PATH_NOT_FOUND || cut == std::string::npos || cut == 0) {
        Fail(operation, folder, error);
    }
    MakeFolders(folder.substr(0, cut), operation);
    if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        Fail(operation, folder);
    }
}

void RequireOrdinaryFile(const std::string& path, const std::string& operation) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path, operation).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) Fail(operation, path);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw FileError(operation, path, "not an ordinary file");
    }
}

void SweepLeftovers(const std::string& folder) {
    std::wstring prefix = WideFromUtf8(folder);
    if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/') prefix += L'\\';
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((prefix + L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    ULARGE_INTEGER now;
    {
        FILETIME system_now;
        GetSystemTimeAsFileTime(&system_now);
        now.LowPart = system_now.dwLowDateTime;
        now.HighPart = system_now.dwHighDateTime;
    }
    constexpr unsigned long long kDay = 24ull * 60 * 60 * 10'000'000;  // in 100 ns
    do {
        const std::optional<unsigned long> writer =
            TemporaryFileWriter(Utf8FromWide(found.cFileName));
        if (!writer || *writer == GetCurrentProcessId()) continue;
        if (found.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) {
            continue;
        }
        ULARGE_INTEGER written;
        written.LowPart = found.ftLastWriteTime.dwLowDateTime;
        written.HighPart = found.ftLastWriteTime.dwHighDateTime;
        // A file its writer still holds open cannot be deleted anyway: it is opened unshared.
        if (ProcessEnded(*writer) || now.QuadPart - written.QuadPart > kDay) {
            DeleteFileW((prefix + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace nimbrel
