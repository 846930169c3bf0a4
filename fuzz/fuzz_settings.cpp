// Arbitrary bytes as the settings file for LoadSettings, which reads from a path: each input goes
// into one scratch file first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_scratch.h"
#include "input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const nimbrel::fuzz::ScratchFolder scratch;
    static const std::string path = scratch.File("nb.ini");
    static const std::string copy = scratch.File("saved.ini");
    scratch.Write(path, data, size);

    const std::string problem = nimbrel::fuzz::CheckSettingsFile(path, copy);
    if (!problem.empty()) {
        std::fprintf(stderr, "settings file: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
