#include "host/file_system.h"

namespace nimbrel {

std::string ProgramFile(std::string_view name) {
    std::string path = ProgramFolder();
    path += kPathSeparator;
    path += name;
    return path;
}

}  // namespace nimbrel
