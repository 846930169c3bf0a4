#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "host/companion_files.h"

namespace nimbrel {

namespace {

// A local date-time as the seconds the file system keeps; false for an impossible date.
bool ToTimespec(const LocalDateTime& time, struct timespec& out) {
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour < 0 ||
        time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 59) {
        return false;
    }
    struct tm local = {};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;  // whatever daylight saving time says for that moment
    const time_t seconds = mktime(&local);
    if (seconds == static_cast<time_t>(-1)) return false;
    out.tv_sec = seconds;
    out.tv_nsec = 0;
    return true;
}

}  // namespace

LocalDateTime LocalNow() {
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    // A leap second counts as the second before it, as a date-time of the file system has none.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

bool SetFileTimes(const std::string& path, const LocalDateTime& creation,
                  const LocalDateTime& last_access, const LocalDateTime& last_write) {
    (void)creation;  // POSIX keeps no settable creation time.
    if (path.find('\0') != std::string::npos) return false;

    // Opened for writing, as Windows does: a file that may not be written keeps its times.
    // Root may open anything, so for it a file without write bits counts as read-only.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    struct timespec times[2];
    const bool set = fstat(fd, &status) == 0 && (status.st_mode & 0222) != 0 &&
                     ToTimespec(last_access, times[0]) && ToTimespec(last_write, times[1]) &&
                     futimens(fd, times) == 0;
    close(fd);
    return set;
}

}  // namespace nimbrel
