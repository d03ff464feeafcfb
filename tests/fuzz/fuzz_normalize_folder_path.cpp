// NormalizeFolderPath on any bytes: no run of separators and no trailing one
// survives, only separators are dropped, and normalising twice changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lister/fs/Paths.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

std::string WithoutSeparators(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '/') out.push_back(c);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tavrin::fuzz::Check;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string once = tavrin::NormalizeFolderPath(input);

    Check(tavrin::NormalizeFolderPath(once) == once, "normalising twice changes the text", input);
    Check(once.find("//") == std::string::npos, "a run of separators survives", input);
    Check(once.empty() || once.back() != '/', "a trailing separator survives", input);
    Check(WithoutSeparators(once) == WithoutSeparators(input),
          "something other than a separator was changed", input);
    // Empty only for a text of separators alone ("/" lists the root).
    Check(once.empty() == WithoutSeparators(input).empty(), "empty for the wrong text", input);
    Check(once.empty() || (once.front() == '/') == (input.front() == '/'),
          "an absolute path became relative or the other way", input);
    return 0;
}
