#include "lister/names/FoldedPattern.h"

#include <optional>

#include "lister/names/CaseFold.h"
#include "lister/names/Utf8.h"

namespace tavrin {
namespace {

// One character of a pattern: a code point, or a byte that is not part of a valid
// UTF-8 character (then `point` holds the byte).
struct PatternChar {
    char32_t point = 0;
    bool byte = false;
    std::size_t size = 1;  // bytes it takes in the pattern
};

PatternChar CharAt(std::string_view text, std::size_t at) {
    PatternChar c;
    c.size = ReadUtf8(text, at, c.point);
    if (c.size == 0) {
        c.point = static_cast<unsigned char>(text[at]);
        c.byte = true;
        c.size = 1;
    }
    return c;
}

bool IsAsciiPunctuation(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// Appends one character of literal text outside brackets.
void AppendLiteral(char32_t point, std::string& out) {
    if (point == '*' || point == '?' || point == '[' || point == '\\') out.push_back('\\');
    AppendUtf8(point, out);
}

// Appends one character as a member of a bracket: punctuation escaped, so that it
// never reads as "]", "-", "!", "^" or the start of "[:".
void AppendMember(char32_t point, std::string& out) {
    if (IsAsciiPunctuation(point)) out.push_back('\\');
    AppendUtf8(point, out);
}

void AppendMember(const PatternChar& c, std::string& out) {
    if (c.byte) {
        out.push_back(static_cast<char>(c.point));
    } else {
        AppendMember(c.point, out);
    }
}

// A bracket expression, folded.
struct Bracket {
    std::string set;                   // "[...]" (or "?" for a negated one left with no member)
    bool matchesOne = true;            // false: no member is left to match one character
    std::vector<std::string> several;  // the foldings of listed members that fold to several
    std::size_t end = 0;               // where the pattern goes on after the "]"
};

class BracketReader {
  public:
    BracketReader(std::string_view glob, std::size_t open) : glob_(glob), at_(open + 1) {}

    // The bracket starting at the "[", or none when it is not finished.
    std::optional<Bracket> read() {
        Bracket bracket;
        char negation = 0;
        if (at_ < glob_.size() && (glob_[at_] == '!' || glob_[at_] == '^')) negation = glob_[at_++];
        for (bool first = true;; first = false) {
            if (at_ >= glob_.size()) return std::nullopt;
            if (glob_[at_] == ']' && !first) {
                ++at_;
                break;
            }
            if (readNamed()) continue;
            const std::optional<PatternChar> low = readChar();
            if (!low) return std::nullopt;
            if (at_ + 1 < glob_.size() && glob_[at_] == '-' && glob_[at_ + 1] != ']') {
                ++at_;
                if (!readRangeEnd(*low)) return std::nullopt;
            } else {
                addMember(*low, negation != 0, bracket);
            }
        }
        bracket.end = at_;
        if (members_.empty()) {
            bracket.matchesOne = negation != 0;
            // A negated bracket that lost every member: any one character.
            if (negation != 0) bracket.set = "?";
            return bracket;
        }
        bracket.set = "[";
        if (negation != 0) bracket.set.push_back(negation);
        bracket.set += members_;
        bracket.set.push_back(']');
        return bracket;
    }

  private:
    // "[:class:]", "[=c=]" or "[.c.]" at the reading place: copied (and widened
    // where case matters), true; false when there is none.
    bool readNamed() {
        if (glob_[at_] != '[' || at_ + 1 >= glob_.size()) return false;
        const char kind = glob_[at_ + 1];
        if (kind != ':' && kind != '=' && kind != '.') return false;
        const std::size_t close = glob_.find(std::string{kind, ']'}, at_ + 2);
        if (close == std::string_view::npos) return false;
        const std::string_view inner = glob_.substr(at_ + 2, close - at_ - 2);
        const std::string_view whole = glob_.substr(at_, close + 2 - at_);
        at_ = close + 2;
        if (kind == ':' && (inner == "upper" || inner == "lower")) {
            members_ += "[:lower:][:upper:]";
            return true;
        }
        members_ += whole;
        char32_t point;
        if (kind == '=' && !inner.empty() && ReadUtf8(inner, 0, point) == inner.size()) {
            const FoldedChar folded = FoldCodePoint(point);
            if (folded.length == 1 && folded.points[0] != point) {
                members_ += "[=";
                AppendUtf8(folded.points[0], members_);
                members_ += "=]";
            }
        }
        if (kind == '.' && at_ + 1 < glob_.size() && glob_[at_] == '-' && glob_[at_ + 1] != ']') {
            // A range from a collating symbol: kept as typed.
            const std::size_t from = at_++;
            if (!readNamed() && !readChar()) return false;
            members_ += glob_.substr(from, at_ - from);
        }
        return true;
    }

    // A character at the reading place, "\" taking the next one as it is; none at the
    // pattern's end.
    std::optional<PatternChar> readChar() {
        if (at_ < glob_.size() && glob_[at_] == '\\') ++at_;
        if (at_ >= glob_.size()) return std::nullopt;
        const PatternChar c = CharAt(glob_, at_);
        at_ += c.size;
        return c;
    }

    void addMember(const PatternChar& c, bool negated, Bracket& bracket) {
        if (c.byte) {
            AppendMember(c, members_);
            return;
        }
        const FoldedChar folded = FoldCodePoint(c.point);
        if (folded.length == 1) {
            AppendMember(folded.points[0], members_);
        } else if (!negated) {
            std::string text;
            for (std::size_t i = 0; i < folded.length; ++i) AppendLiteral(folded.points[i], text);
            bracket.several.push_back(std::move(text));
        }
    }

    // The end of a range from `low`, and the range with its characters' foldings.
    bool readRangeEnd(const PatternChar& low) {
        if (at_ < glob_.size() && glob_[at_] == '[' && at_ + 1 < glob_.size() &&
            glob_[at_ + 1] == '.') {
            // To a collating symbol: kept as typed.
            const std::size_t from = at_;
            if (!readNamed()) return false;
            AppendMember(low, members_);
            members_.push_back('-');
            members_ += glob_.substr(from, at_ - from);
            return true;
        }
        const std::optional<PatternChar> high = readChar();
        if (!high) return false;
        AppendMember(low, members_);
        members_.push_back('-');
        AppendMember(*high, members_);
        if (!low.byte && !high->byte && low.point <= high->point) {
            ForEachSingleFolding(low.point, high->point,
                                 [&](char32_t, char32_t to) { AppendMember(to, members_); });
        }
        return true;
    }

    std::string_view glob_;
    std::size_t at_;
    std::string members_;
};

}  // namespace

std::vector<std::string> FoldPattern(std::string_view glob) {
    std::vector<std::string> patterns{std::string()};
    const auto appendAll = [&](std::string_view text) {
        for (std::string& pattern : patterns) pattern += text;
    };
    std::string literal;
    for (std::size_t at = 0; at < glob.size();) {
        const char c = glob[at];
        if (c == '*' || c == '?') {
            appendAll(std::string_view(&c, 1));
            ++at;
            continue;
        }
        if (c == '[') {
            if (std::optional<Bracket> bracket = BracketReader(glob, at).read()) {
                std::vector<std::string> next;
                if (bracket->matchesOne) {
                    for (const std::string& pattern : patterns)
                        next.push_back(pattern + bracket->set);
                }
                if (patterns.size() * (bracket->several.size() + (bracket->matchesOne ? 1 : 0)) <=
                    kMaxFoldedPatterns) {
                    for (const std::string& several : bracket->several) {
                        for (const std::string& pattern : patterns)
                            next.push_back(pattern + several);
                    }
                }
                patterns = std::move(next);
                at = bracket->end;
                continue;
            }
            appendAll("\\[");  // unfinished: a "[" of its own
            ++at;
            continue;
        }
        if (c == '\\') {
            if (++at == glob.size()) {
                appendAll("\\");  // a "\" at the end, which fnmatch never matches
                continue;
            }
        }
        const PatternChar one = CharAt(glob, at);
        at += one.size;
        literal.clear();
        if (one.byte) {
            literal.push_back(static_cast<char>(one.point));
        } else {
            const FoldedChar folded = FoldCodePoint(one.point);
            for (std::size_t i = 0; i < folded.length; ++i)
                AppendLiteral(folded.points[i], literal);
        }
        appendAll(literal);
    }
    return patterns;
}

}  // namespace tavrin
