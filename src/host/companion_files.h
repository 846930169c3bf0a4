#pragma once

#include <string>

namespace nimbrel {

// A local date and time to the whole second.
struct LocalDateTime {
    int year, month, day, hour, minute, second;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

LocalDateTime LocalNow();

// Sets a file's creation, last-access and last-write times, given as local times. False when the
// file cannot be opened for writing or the times cannot be set. Where the platform keeps no
// settable creation time (POSIX), that one is left alone.
bool SetFileTimes(const std::string& path, const LocalDateTime& creation,
                  const LocalDateTime& last_access, const LocalDateTime& last_write);

// Writes the descriptor (target path with ".wt") and the thumbnail (with ".bmp", a copy of the
// template `Muster.bmp` of `program_folder`, whose times are first set to now) beside the theme.
// Throws FileError naming the operation, the path and the system's reason.
void WriteCompanionFiles(const std::string& target_path, const std::string& program_folder,
                         const std::string& title, const std::string& description);

}  // namespace nimbrel
