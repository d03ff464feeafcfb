// The line builder on entries made from fuzz bytes, as the walker makes them (any
// name bytes, any size, a time through ToLocalTime): exactly one field per
// switched-on column after the name, no control byte but the TABs between fields,
// and the name and path fields give back the name and path when unescaped.
#include <fuzzer/FuzzedDataProvider.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lister/format/ListingLine.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Time separators locales give, multi-byte ones included.
const char* const kSeparators[] = {":", ".", "h", "\xE6\x99\x82", "\xEA\x9E\x89"};

bool Digits(std::string_view text, std::size_t count) {
    if (text.size() != count) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int Number(std::string_view digits) { return std::atoi(std::string(digits).c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // UTC, so that glibc's gmtime_r can vouch for the date column.
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tavrin::fuzz::Check;
    using tavrin::fuzz::Unescape;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FuzzedDataProvider provider(data, size);

    tavrin::ListingColumns columns;
    columns.fullPath = provider.ConsumeBool();
    columns.size = provider.ConsumeBool();
    columns.date = provider.ConsumeBool();
    const std::string separator =
        kSeparators[provider.ConsumeIntegralInRange<std::size_t>(0, std::size(kSeparators) - 1)];
    tavrin::FolderEntry entry;
    entry.attributes = provider.ConsumeIntegral<std::uint32_t>();
    entry.size = provider.ConsumeIntegral<std::int64_t>();
    const std::int64_t seconds = provider.ConsumeIntegral<std::int64_t>();
    entry.modified = {seconds, 0};
    const std::string folder = provider.ConsumeRandomLengthString(512);
    entry.name = provider.ConsumeRemainingBytesAsString();

    const std::string line = tavrin::BuildListingLine(entry, folder, columns, separator);

    // Appending keeps what was there.
    std::string appended = "kept\t";
    tavrin::AppendListingLine(appended, entry, folder, columns, separator);
    Check(appended == "kept\t" + line, "appending changed what was there", input);

    const std::size_t wanted = 1 + columns.fullPath + columns.size + columns.date;
    std::size_t tabs = 0;
    for (unsigned char c : line) {
        if (c == '\t') {
            ++tabs;
            continue;
        }
        Check(c >= 0x20 && c != 0x7F, "a control byte (line break) in the line", input);
    }
    Check(tabs + 1 == wanted, "not one field per switched-on column after the name", input);

    const auto fields = tavrin::fuzz::Split(line, '\t');
    const bool isFolder = (entry.attributes & tavrin::kFolderAttribute) != 0;
    Check(Unescape(fields[0]) == Unescape(entry.name) + (isFolder ? "/" : ""),
          "the name field does not give back the name", input);
    if (entry.name.find('\\') == std::string::npos) {
        Check(Unescape(fields[0]) == entry.name + (isFolder ? "/" : ""),
              "the name field does not give back the name", input);
    }
    std::size_t at = 1;
    if (columns.fullPath) {
        Check(Unescape(fields[at++]) == Unescape(folder + "/" + entry.name),
              "the path field does not give back the path", input);
    }
    if (columns.size) {
        Check(fields[at++] == (isFolder ? "-" : std::to_string(entry.size)),
              "the size field is not the size", input);
    }
    if (columns.date) {
        // [-]YYYY...-MM-DD HH<separator>MM
        std::string_view date = fields[at++];
        const bool negative = !date.empty() && date.front() == '-';
        if (negative) date.remove_prefix(1);
        const std::size_t dash = date.find('-');
        Check(dash != std::string_view::npos && dash >= 4, "the date has no year", input);
        const std::string_view year = date.substr(0, dash);
        const std::string_view rest = date.substr(dash);
        Check(rest.size() == 11 + separator.size() && rest[0] == '-' && rest[3] == '-' &&
                  rest[6] == ' ' && rest.substr(9, separator.size()) == separator,
              "the date is not shaped YYYY-MM-DD HH:MM", input);
        const std::string_view month = rest.substr(1, 2), day = rest.substr(4, 2);
        const std::string_view hour = rest.substr(7, 2);
        const std::string_view minute = rest.substr(9 + separator.size());
        Check(Digits(year, year.size()) && (year.size() == 4 || year[0] != '0') &&
                  Digits(month, 2) && Digits(day, 2) && Digits(hour, 2) && Digits(minute, 2),
              "the date has a field that is not a number", input);
        Check(Number(month) >= 1 && Number(month) <= 12 && Number(day) >= 1 && Number(day) <= 31 &&
                  Number(hour) <= 23 && Number(minute) <= 59,
              "a date field out of its range", input);
        const time_t t = static_cast<time_t>(seconds);
        struct tm tm {};
        if (gmtime_r(&t, &tm) != nullptr) {
            const long long expectedYear = static_cast<long long>(tm.tm_year) + 1900;
            const long long gotYear = std::strtoll(std::string(year).c_str(), nullptr, 10);
            Check((negative ? -gotYear : gotYear) == expectedYear &&
                      Number(month) == tm.tm_mon + 1 && Number(day) == tm.tm_mday &&
                      Number(hour) == tm.tm_hour && Number(minute) == tm.tm_min,
                  "the date is not the time given (UTC)", input);
        }
    }
    return 0;
}
