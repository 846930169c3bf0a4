// Arbitrary bytes as the thumbnail template Muster.bmp, whose size a drawn thumbnail takes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "thumbnail_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = nimbrel::fuzz::CheckThumbnailTemplate(std::span(data, size));
    if (!problem.empty()) {
        std::fprintf(stderr, "thumbnail template: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
