#include "cli/OptionValues.h"

#include <algorithm>
#include <climits>

#include "cli/Messages.h"
#include "cli/Translate.h"

namespace tavrin {

void InvalidArgument(const char* value, const char* longName, const std::string& accepted) {
    const std::string option = std::string("--") + longName;
    throw UsageError{
        Format(_("invalid argument '%s' for '%s'"), Escaped(value).c_str(), option.c_str()),
        Format(_("Valid arguments are: %s"), accepted.c_str())};
}

int DecimalNumber(const char* value, const char* longName, int min, int max) {
    long long number = 0;
    bool digits = *value != '\0';
    for (const char* c = value; *c != '\0' && digits; ++c) {
        digits = *c >= '0' && *c <= '9';
        // Held just past `max`, so that any number of digits cannot overflow.
        if (digits) number = std::min<long long>(number * 10 + (*c - '0'), max + 1LL);
    }
    if (digits && number >= min && number <= max) return static_cast<int>(number);
    const std::string accepted =
        max == INT_MAX ? Format(_("whole numbers from %d up, in decimal digits"), min)
                       : Format(_("whole numbers from %d to %d, in decimal digits"), min, max);
    InvalidArgument(value, longName, accepted);
}

}  // namespace tavrin
