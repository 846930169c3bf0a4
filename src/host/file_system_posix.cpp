#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "host/file_system.h"
#include "theme/file_error.h"

namespace nimbrel {

namespace {

const std::string kPlaceOperation = "cannot put file in place";

[[noreturn]] void Fail(const std::string& operation, const std::string& path, int error) {
    throw FileError(operation, path, std::strerror(error));
}

// The path as the system takes it. A NUL inside would cut it short and so name another file.
const char* SystemPath(const std::string& path, const std::string& operation) {
    if (path.find('\0') != std::string::npos) Fail(operation, path, EINVAL);
    return path.c_str();
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Closes now; false when the system reports a failure (errno tells which).
    bool Close() {
        const bool closed = fd_ < 0 || close(fd_) == 0;
        fd_ = -1;
        return closed;
    }

  private:
    int fd_;
};

// Makes a rename in `folder` durable. Best effort: the file itself is complete either way.
void SyncFolder(const std::string& folder) {
    Descriptor handle(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.valid()) fsync(handle.get());
}

// A new, empty file in `folder` under a name nobody can foretell, created exclusively and never
// through a link, so that renaming it over a file of the folder stays on one volume.
Descriptor CreateTemporaryIn(const std::string& folder, std::string& name) {
    for (int attempt = 0;; ++attempt) {
        name = folder + "/" + TemporaryFileName(static_cast<unsigned long>(getpid()));
        Descriptor file(
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.valid() || errno != EEXIST || attempt == 10) return file;
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A file that could not be written in place is not replaced either, as on Windows, where a
// read-only file refuses both. Root may write anything, so for it the write bits decide.
void RefuseReadOnly(const std::string& path, const struct stat& existing,
                    const std::string& operation, const std::string& reported_path) {
    if ((existing.st_mode & 0222) == 0) Fail(operation, reported_path, EACCES);
    if (access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) {
        Fail(operation, reported_path, errno);
    }
}

// Renames within one volume. With Replace::Refused an existing file at `to` makes it fail with
// EEXIST and stays untouched. False with errno set on failure.
bool Move(const char* from, const char* to, Replace replace) {
    if (replace == Replace::Allowed) return std::rename(from, to) == 0;
#ifdef __linux__
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    // Not every file system knows the no-replace rename; a hard link never replaces either.
    if (link(from, to) != 0) return false;
    unlink(from);
    return true;
}

// Writes `bytes` into a new file beside `target`, gives it the mode, owner and group of
// `existing` when there is one, flushes it and renames it onto `target` (with Replace::Refused,
// never over an existing file): `target` goes from the old file to the complete new one in one
// step. On failure the new file is removed and FileError names `reported_path`; `target` keeps what
// it had.
void WriteBesideAndMove(const std::string& target, Replace replace, const struct stat* existing,
                        std::string_view bytes, const std::string& operation,
                        const std::string& reported_path) {
    RemoveLeftovers(FolderOf(target));
    std::string temporary;
    Descriptor file = CreateTemporaryIn(FolderOf(target), temporary);
    if (!file.valid()) Fail(operation, reported_path, errno);
    const auto give_up = [&](const std::string& failed, int error) {
        file.Close();
        unlink(temporary.c_str());
        Fail(failed, reported_path, error);
    };
    if (existing != nullptr) {
        // The owner first: changing it may clear the set-id bits the mode then gives back. Only
        // root may give a file away, so for others a different owner is passed over.
        struct stat created;
        if (fstat(file.get(), &created) == 0 &&
            (created.st_uid != existing->st_uid || created.st_gid != existing->st_gid)) {
            (void)!fchown(file.get(), existing->st_uid, existing->st_gid);
        }
        fchmod(file.get(), existing->st_mode & 07777);
    }
    if (!WriteAll(file.get(), bytes)) give_up(operation, errno);
    if (fsync(file.get()) != 0) give_up(operation, errno);
    if (!file.Close()) give_up(operation, errno);
    if (!Move(temporary.c_str(), target.c_str(), replace)) give_up(kPlaceOperation, errno);
    SyncFolder(FolderOf(target));
}

// Where a symbolic link at `path` points, so that writing through it keeps the link; the path
// itself otherwise. As the system does for opening, a link in a shared folder (sticky, writable
// for all) is only followed when it belongs to this user or to the folder's owner: another user's
// link there is a trap, refused with "Permission denied".
std::string ResolveLink(const std::string& path, const std::string& operation) {
    struct stat link_status;
    if (lstat(path.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return path;
    struct stat folder;
    if (link_status.st_uid != geteuid() && stat(FolderOf(path).c_str(), &folder) == 0 &&
        (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
        link_status.st_uid != folder.st_uid) {
        Fail(operation, path, EACCES);
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

// The process that wrote a temporary file has ended; a process of another user still counts.
bool ProcessEnded(unsigned long process_id) {
    const auto number = static_cast<pid_t>(process_id);
    if (number <= 0 || static_cast<unsigned long>(number) != process_id) return false;
    return kill(number, 0) != 0 && errno == ESRCH;
}

}  // namespace

bool FileExists(const std::string& path) {
    if (path.find('\0') != std::string::npos) return false;
    // stat, not lstat: a link counts by what it points to. No pattern is ever expanded here.
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a.find('\0') != std::string::npos || b.find('\0') != std::string::npos) return false;
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string ProgramFolder() {
    const std::string link = "/proc/self/exe";
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink(link.c_str(), path.data(), path.size());
        if (length < 0) Fail("cannot find the program folder", link, errno);
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind('/'));
}

std::string ReadFileBytes(const std::string& path, const std::string& operation,
                          std::size_t limit) {
    // Without waiting: a FIFO or device would otherwise hold the program in open() for ever.
    Descriptor file(open(SystemPath(path, operation), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) Fail(operation, path, errno);
    struct stat status;
    if (fstat(file.get(), &status) != 0) Fail(operation, path, errno);
    if (S_ISDIR(status.st_mode)) Fail(operation, path, EISDIR);
    if (!S_ISREG(status.st_mode)) throw FileError(operation, path, "not an ordinary file");
    std::string bytes;
    auto buffer = std::make_unique<char[]>(1 << 16);
    while (bytes.size() < limit) {
        const ssize_t count =
            read(file.get(), buffer.get(), std::min<std::size_t>(1 << 16, limit - bytes.size()));
        if (count < 0) {
            if (errno == EINTR) continue;
            Fail(operation, path, errno);
        }
        if (count == 0) break;
        bytes.append(buffer.get(), static_cast<std::size_t>(count));
    }
    return bytes;
}

void WriteNewFile(const std::string& path, std::string_view bytes, Replace replace,
                  const std::string& operation) {
    SystemPath(path, operation);
    const std::string destination = ResolveLink(path, operation);

    struct stat existing;
    const bool exists = stat(destination.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) Fail(operation, path, errno);
    const bool replacing = exists && replace == Replace::Allowed;
    if (replacing) {
        if (S_ISDIR(existing.st_mode)) Fail(operation, path, EISDIR);
        RefuseReadOnly(destination, existing, operation, path);
    }

    // The new file keeps the permissions of the one it replaces.
    WriteBesideAndMove(destination, replace, replacing ? &existing : nullptr, bytes, operation,
                       path);
}

void RequireOrdinaryFile(const std::string& path, const std::string& operation) {
    struct stat status;
    if (stat(SystemPath(path, operation), &status) != 0) Fail(operation, path, errno);
    if (!S_ISREG(status.st_mode)) throw FileError(operation, path, "not an ordinary file");
}

void SweepLeftovers(const std::string& folder) {
    const auto close_listing = [](DIR* listing) { closedir(listing); };
    const std::unique_ptr<DIR, decltype(close_listing)> listing(opendir(folder.c_str()),
                                                                close_listing);
    if (!listing) return;
    const int folder_fd = dirfd(listing.get());
    constexpr time_t kDay = 24 * 60 * 60;
    const time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(listing.get())) {
        const std::optional<unsigned long> writer = TemporaryFileWriter(entry->d_name);
        if (!writer || *writer == static_cast<unsigned long>(getpid())) continue;
        struct stat status;
        if (fstatat(folder_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != geteuid() || status.st_nlink != 1) {
            continue;
        }
        if (ProcessEnded(*writer) || now - status.st_mtime > kDay) {
            unlinkat(folder_fd, entry->d_name, 0);
        }
    }
}

void RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& operation) {
    if (!Move(SystemPath(from, operation), SystemPath(to, operation), Replace::Refused)) {
        Fail(operation, from, errno);
    }
    SyncFolder(FolderOf(to));
}

void MakeFolders(const std::string& folder, const std::string& operation) {
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(std::u8string(folder.begin(), folder.end())), error);
    if (error) throw FileError(operation, folder, error.message());
}

}  // namespace nimbrel
