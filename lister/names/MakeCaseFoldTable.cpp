// A build-time program: reads Unicode's CaseFolding.txt and writes the table that
// CaseFold.cpp includes, so that the folding follows the Unicode data installed
// where the program is built (Debian: unicode-data) and is never edited by hand.
//
//   make_case_fold_table CaseFolding.txt OUT.inc
//
// Only statuses C (common) and F (full) are taken: together they are the full case
// folding. S (simple) only stands in for F where one character must stay one, and T
// (Turkic) is for Turkish and Azeri alone. The output is two-stage: for each block
// of 128 code points an index of its row (0: a row where nothing folds), and in
// each row the place of a code point's folding in the list of foldings, 0 for none.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;
constexpr std::uint32_t kRowBits = 7;
constexpr std::uint32_t kRow = 1u << kRowBits;

struct Folding {
    std::uint32_t from = 0;
    std::vector<std::uint32_t> to;  // 1 to 3 code points
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "make_case_fold_table: %s\n", message.c_str());
    return 1;
}

bool ParseCodePoint(const std::string& text, std::uint32_t& point) {
    if (text.empty() || text.size() > 6) return false;
    point = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        point = point * 16 + static_cast<std::uint32_t>(digit);
    }
    return point <= kLastCodePoint && (point < 0xD800 || point > 0xDFFF);
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The fields of a data line ("00DF; F; 0073 0073; # LATIN SMALL LETTER SHARP S"):
// code, status, mapping.
bool SplitLine(const std::string& line, std::string fields[3]) {
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t semicolon = line.find(';', at);
        if (semicolon == std::string::npos) return false;
        fields[i] = Trim(line.substr(at, semicolon - at));
        at = semicolon + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: make_case_fold_table CaseFolding.txt OUT.inc");
    std::ifstream in(argv[1]);
    if (!in) return Fail(std::string("cannot read ") + argv[1]);

    std::string version;
    std::map<std::uint32_t, Folding> foldings;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::string(argv[1]) + ":" + std::to_string(number) + ": ";
        // The first line names the file and its version: "# CaseFolding-15.0.0.txt".
        const std::string kHead = "# CaseFolding-";
        if (number == 1 && line.rfind(kHead, 0) == 0 && line.size() > kHead.size() + 4 &&
            line.compare(line.size() - 4, 4, ".txt") == 0) {
            version = line.substr(kHead.size(), line.size() - kHead.size() - 4);
        }
        if (line.empty() || line[0] == '#') continue;
        std::string fields[3];
        if (!SplitLine(line, fields)) return Fail(where + "not \"code; status; mapping;\"");
        if (fields[1] != "C" && fields[1] != "F") {
            if (fields[1] != "S" && fields[1] != "T") return Fail(where + "unknown status");
            continue;
        }
        Folding folding;
        if (!ParseCodePoint(fields[0], folding.from)) return Fail(where + "bad code point");
        std::istringstream points(fields[2]);
        for (std::string point; points >> point;) {
            std::uint32_t value;
            if (!ParseCodePoint(point, value) || value == 0) return Fail(where + "bad mapping");
            folding.to.push_back(value);
        }
        if (folding.to.empty() || folding.to.size() > 3)
            return Fail(where + "a mapping of 1 to 3 code points expected");
        if (!foldings.emplace(folding.from, folding).second)
            return Fail(where + "a second C or F mapping of the same code point");
    }
    if (version.empty())
        return Fail(std::string(argv[1]) + ": no \"# CaseFolding-VERSION.txt\" first line");
    if (foldings.size() < 1000)
        return Fail(std::string(argv[1]) + ": only " + std::to_string(foldings.size()) +
                    " foldings: not the whole file");

    // Rows of 128: the empty row first, then each block that holds a folding.
    const std::uint32_t blocks = (foldings.rbegin()->first >> kRowBits) + 1;
    std::vector<std::uint32_t> rowOf(blocks, 0);
    std::vector<std::vector<std::uint32_t>> rows{std::vector<std::uint32_t>(kRow, 0)};
    std::uint32_t place = 0;
    for (const auto& [from, folding] : foldings) {
        std::uint32_t& row = rowOf[from >> kRowBits];
        if (row == 0) {
            row = static_cast<std::uint32_t>(rows.size());
            rows.emplace_back(kRow, 0);
        }
        rows[row][from & (kRow - 1)] = ++place;
    }

    // The widths the table's types give (CaseFold.cpp).
    if (rows.size() > 256) return Fail("more than 256 rows: kRowOf needs a wider type");
    if (foldings.size() >= 65535) return Fail("too many foldings: kRows needs a wider type");

    std::ostringstream out;
    out << "// Made by make_case_fold_table from CaseFolding-" << version
        << ".txt; not to be edited.\n"
        << "constexpr char kVersion[] = \"" << version << "\";\n"
        << "constexpr std::uint32_t kRowBits = " << kRowBits << ";\n"
        << "constexpr std::uint32_t kBlocks = " << blocks << ";\n"
        << "// The code points that fold, in order, and what each folds to.\n"
        << "constexpr FoldingEntry kFoldings[" << foldings.size() << "] = {\n";
    char buffer[64];
    for (const auto& [from, folding] : foldings) {
        std::snprintf(buffer, sizeof buffer, "    {0x%04X, {", from);
        out << buffer;
        for (std::size_t i = 0; i < folding.to.size(); ++i) {
            std::snprintf(buffer, sizeof buffer, "%s0x%04X", i > 0 ? ", " : "", folding.to[i]);
            out << buffer;
        }
        out << "}},\n";
    }
    out << "};\n"
        << "// Each block's row.\n"
        << "constexpr std::uint8_t kRowOf[kBlocks] = {";
    for (std::uint32_t block = 0; block < blocks; ++block)
        out << (block % 16 == 0 ? "\n    " : " ") << rowOf[block] << ",";
    out << "\n};\n"
        << "// Each row: a code point's place in kFoldings plus one, 0 where it does not fold.\n"
        << "constexpr std::uint16_t kRows[" << rows.size() << "][" << kRow << "] = {\n";
    for (const std::vector<std::uint32_t>& row : rows) {
        out << "    {";
        for (std::uint32_t i = 0; i < kRow; ++i)
            out << (i % 16 == 0 ? "\n        " : " ") << row[i] << ",";
        out << "\n    },\n";
    }
    out << "};\n";

    // Written whole or not at all, so that a failed run leaves no half table behind.
    const std::string temporary = std::string(argv[2]) + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) return Fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0)
        return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
