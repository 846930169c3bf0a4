// Arbitrary bytes as a theme file for the reader behind `nimbrel-cli inspect`.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = nimbrel::fuzz::CheckThemeReader(std::span(data, size));
    if (!problem.empty()) {
        std::fprintf(stderr, "theme reader: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
