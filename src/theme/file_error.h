#pragma once

#include <stdexcept>
#include <string>

namespace nimbrel {

// A file operation that failed: what was being done, to which path, and the system's reason.
// what() reads as one line for the user, e.g.
//   cannot write theme file "/x/storm.wtb": No space left on device
class FileError : public std::runtime_error {
  public:
    FileError(std::string operation, std::string path, std::string reason)
        : std::runtime_error(operation + " \"" + path + "\": " + reason),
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
