// Arbitrary bytes as a Wine prefix's system.reg for the registry reader, written into a scratch
// prefix for each input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_scratch.h"
#include "input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const nimbrel::fuzz::ScratchFolder prefix;
    static const std::string system_reg = prefix.File("system.reg");
    prefix.Write(system_reg, data, size);

    const std::string problem = nimbrel::fuzz::CheckRegistryFile(prefix.path());
    if (!problem.empty()) {
        std::fprintf(stderr, "registry file: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
