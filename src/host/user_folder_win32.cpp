#include "host/file_system.h"
#include "host/user_folder.h"

namespace nimbrel {

// On Windows the program lives in a folder of its own, which it writes as it always has.
std::string WritableProgramFolder() {
    return ProgramFolder();
}

}  // namespace nimbrel
