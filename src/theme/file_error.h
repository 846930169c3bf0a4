#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace nimbrel {

// A path as the pilot reads it: a run of separators ("/" or "\") shown as one, so that a simulator
// folder stored with a trailing backslash shows "FS9\Weather", not "FS9\\Weather" (the same
// folder); on Windows every separator as "\". The two that begin a network path stay.
inline std::string ShownPath(std::string_view path) {
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    std::string shown;
    shown.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 1 && separator(path[i]) && separator(path[i - 1])) continue;
#ifdef _WIN32
        shown += separator(path[i]) ? '\\' : path[i];
#else
        shown += path[i];
#endif
    }
    return shown;
}

// A file operation that failed: what was being done, to which path, and the system's reason.
// what() reads as one line for the user, e.g.
//   cannot write theme file "/x/storm.wtb": No space left on device
class FileError : public std::runtime_error {
  public:
    FileError(std::string operation, std::string path, std::string reason)
        : std::runtime_error(operation + " \"" + ShownPath(path) + "\": " + reason),
          operation_(std::move(operation)),
          path_(std::move(path)),
          reason_(std::move(reason)) {}

    const std::string& operation() const { return operation_; }
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string operation_;
    std::string path_;
    std::string reason_;
};

}  // namespace nimbrel
