// Arbitrary bytes as the weather service's answer (a saved reports.json): the reader returns what
// it could read, or refuses the whole with a runtime_error, and never anything else.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fetch/reports_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        nimbrel::fetch::ReadReportsAnswer({reinterpret_cast<const char*>(data), size},
                                          "reports.json");
    } catch (const std::runtime_error&) {
        // An answer that is no JSON array: refused as a whole, as it should be.
    }
    return 0;
}
