// Arbitrary bytes as a text of METAR reports, one a line, for ReadMetarText and KeepCurrent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "metar_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        nimbrel::fuzz::CheckMetarText({reinterpret_cast<const char*>(data), size});
    if (!problem.empty()) {
        std::fprintf(stderr, "METAR text: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
