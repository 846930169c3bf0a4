// A theme file and its descriptor, opened for editing as the window and `nimbrel-cli extract` open
// them: the input is split into the two files (SplitExtractionInput), written beside each other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const nimbrel::fuzz::ScratchFolder scratch;
    static const std::string theme_path = scratch.File("theme.wtb");
    static const std::string descriptor_path = scratch.File("theme.wt");
    const nimbrel::fuzz::ExtractionInput input = nimbrel::fuzz::SplitExtractionInput(
        std::string_view(reinterpret_cast<const char*>(data), size));
    const auto bytes = [](std::string_view part) {
        return reinterpret_cast<const std::uint8_t*>(part.data());
    };
    scratch.Write(theme_path, bytes(input.theme), input.theme.size());
    if (input.descriptor) {
        scratch.Write(descriptor_path, bytes(*input.descriptor), input.descriptor->size());
    } else {
        std::filesystem::remove(descriptor_path);
    }

    const std::string problem = nimbrel::fuzz::CheckThemeExtraction(theme_path, input.theme.size());
    if (!problem.empty()) {
        std::fprintf(stderr, "theme extraction: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
