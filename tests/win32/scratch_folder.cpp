/*
 * Test helpers for scratch folders and files, all working on wide Windows paths converted from
 * UTF-8. ScratchFolder creates a folder with a unique name under the temporary folder or a given
 * parent. When it goes out of scope it removes the whole tree, first clearing attributes that
 * would block deletion. MakeFile, Content and Attributes write, read and query single files. The
 * helpers throw std::runtime_error with the system message when a needed step fails.
 */
#include "scratch_folder.h"

#include <filesystem>
#include <stdexcept>

#include "host/system_text_win32.h"

namespace nimbrel::test {

namespace {

// Read-only and other attributes would stop the removal.
void RemoveTree(const std::filesystem::path& folder) {
    std::error_code error;
    // With the error_code, a folder that cannot be opened gives an empty range instead of throwing
    // from the destructor.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(folder, error);
}

std::string ReasonOfLastError() {
    return SystemMessage(GetLastError());
}

std::wstring TemporaryFolder() {
    wchar_t temp[MAX_PATH + 1];
    // The length excludes the terminating NUL, and the path ends in a backslash, which the
    // constructor strips.
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0) throw std::runtime_error("no temporary folder: " + ReasonOfLastError());
    return std::wstring(temp, length);
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& parent, std::string_view label) {
    // The counter is shared by every ScratchFolder in the process; label "t", process 4120 and the
    // third folder give "t-4120-3".
    static unsigned counter = 0;
    std::wstring folder = parent.empty() ? TemporaryFolder() : WideFromUtf8(parent);
    // Dropping a trailing backslash keeps the joined name from holding two.
    if (folder.back() == L'\\') folder.pop_back();
    for (;;) {
        const std::wstring candidate = folder + L"\\" + WideFromUtf8(label) + L"-" +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(++counter);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = Utf8FromWide(candidate);
            return;
        }
        // A name that is already taken moves on to the next counter value, and any other error
        // ends the loop with an exception.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            throw std::runtime_error("cannot create a scratch folder: " + ReasonOfLastError());
        }
    }
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(WideFromUtf8(path_));
}

std::set<std::string> ScratchFolder::Names() const {
    std::set<std::string> names;
    // Names lists only direct entries, not the contents of subfolders, converted to UTF-8 and
    // sorted by the set.
    for (const auto& entry : std::filesystem::directory_iterator(WideFromUtf8(path_))) {
        names.insert(Utf8FromWide(entry.path().filename().wstring()));
    }
    return names;
}

void MakeFile(const std::string& path, std::string_view bytes, DWORD attributes) {
    const std::wstring wide = WideFromUtf8(path);
    // Clearing the attributes first lets CREATE_ALWAYS overwrite a read-only, hidden or system
    // file from an earlier step.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create " + path + ": " + ReasonOfLastError());
    }
    DWORD written = 0;
    // A short write counts as a failure, just like a failed call.
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    // The attributes are set after the handle is closed, so even a read-only file gets its content
    // first.
    if (!ok || !SetFileAttributesW(wide.c_str(), attributes)) {
        throw std::runtime_error("cannot write " + path + ": " + ReasonOfLastError());
    }
}

std::string Content(const std::string& path) {
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + path + ": " + ReasonOfLastError());
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // Reads 4096 bytes at a time until ReadFile fails or reports zero bytes at the end of the
    // file.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

DWORD Attributes(const std::string& path) {
    // For a missing path this is INVALID_FILE_ATTRIBUTES, which has every bit set.
    return GetFileAttributesW(WideFromUtf8(path).c_str());
}

}  // namespace nimbrel::test
