// tavrin-list --help, made from the option table in the user's language. The
// texts are wrapped here, by display columns in the locale's character set, so
// that no translation needs line breaks of its own.
#include <wchar.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>
#include <string_view>

#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/Translate.h"

namespace tavrin {
namespace {

// Where an option's text starts at most: a longer option puts its text on the next line.
constexpr int kMaxTextColumn = 30;

// The columns `text` takes on a terminal; a byte that is no character takes one.
int displayWidth(std::string_view text) {
    std::mbstate_t state{};
    int width = 0;
    for (std::size_t at = 0; at < text.size();) {
        wchar_t c = 0;
        const std::size_t size = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
        if (size == static_cast<std::size_t>(-1) || size == static_cast<std::size_t>(-2)) {
            state = {};
            ++width;
            ++at;
            continue;
        }
        const int columns = ::wcwidth(c);
        width += std::max(columns, 0);
        at += std::max<std::size_t>(size, 1);
    }
    return width;
}

// Appends `text` wrapped at spaces to lines of kHelpWidth columns, each line after
// the first starting at `indent`; the line under way already holds `used` columns.
void appendWrapped(std::string& out, std::string_view text, int indent, int used) {
    bool first = true;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        const int width = displayWidth(word);
        if (!first && used + 1 + width > kHelpWidth) {
            out += '\n';
            out.append(static_cast<std::size_t>(indent), ' ');
            used = indent;
        } else if (!first) {
            out += ' ';
            ++used;
        }
        out += word;
        used += width;
        first = false;
    }
    out += '\n';
}

// A term (an option, a status) at `indent`, then its text from `column` on (or on
// the next line, when the term reaches that far).
void appendItem(std::string& out, const std::string& term, std::string_view text, int column) {
    out += term;
    int used = displayWidth(term);
    if (used + 2 > column) {
        out += '\n';
        used = 0;
    }
    out.append(static_cast<std::size_t>(column - used), ' ');
    appendWrapped(out, text, column, column);
}

std::string syntaxOf(const OptionRow& row) {
    std::string syntax = "  ";
    syntax += row.shortName != 0 ? std::string("-") + row.shortName + ", " : "    ";
    syntax += "--";
    syntax += row.longName;
    if (row.argument == OptionArgument::kRequired) syntax += std::string("=") + _(row.argumentName);
    if (row.argument == OptionArgument::kOptional)
        syntax += std::string("[=") + _(row.argumentName) + "]";
    return syntax;
}

const char* headingOf(HelpGroup group) {
    switch (group) {
        case HelpGroup::kWhatToList:
            return _("What to list:");
        case HelpGroup::kColumnsAndFormat:
            return _("Columns and format:");
        case HelpGroup::kChoosingEntries:
            return _("Choosing entries:");
        case HelpGroup::kOrder:
            return _("Order:");
        case HelpGroup::kWalking:
            return _("Walking:");
        case HelpGroup::kOutput:
            return _("Output:");
        case HelpGroup::kOther:
            break;
    }
    return nullptr;
}

void appendOptions(std::string& out) {
    const std::span<const OptionRow> table = CommandOptionTable();
    int column = 0;
    for (const OptionRow& row : table) column = std::max(column, displayWidth(syntaxOf(row)) + 2);
    column = std::min(column, kMaxTextColumn);
    for (const HelpGroup group :
         {HelpGroup::kWhatToList, HelpGroup::kColumnsAndFormat, HelpGroup::kChoosingEntries,
          HelpGroup::kOrder, HelpGroup::kWalking, HelpGroup::kOutput, HelpGroup::kOther}) {
        out += '\n';
        if (const char* heading = headingOf(group)) out += std::string(heading) + "\n";
        for (const OptionRow& row : table) {
            if (row.group != group) continue;
            std::string text = _(row.help);
            // TRANSLATORS: added to the text of an option that may be given several times.
            if (row.accumulates) text += std::string(" ") + _("(repeatable)");
            appendItem(out, syntaxOf(row), text, column);
        }
    }
}

struct Example {
    const char* command;      // lines after the first continue it, indented
    const char* description;  // what it does
};

// TRANSLATORS: the commands may name the folders as your language does
// (~/Documents); the rest of them must stay as it is.
constexpr Example kExamples[] = {
    {N_("tavrin-list ~/Documents"), N_("the files in Documents, one name a line")},
    {N_("tavrin-list --show both -r --size --date ~/Documents > documents.tsv"),
     N_("everything below Documents, for a spreadsheet")},
    {N_("tavrin-list --show folders -r --max-depth 2 /srv/share"),
     N_("the folders two levels deep")},
    {N_("tavrin-list -r --file-size=+100M --sort=size --full-path --size /var/log"),
     N_("the files of 100 MB and more, each folder's largest first (name, path, size)")},
    {N_("tavrin-list -r --changed-within 7d --sort=time --full-path ~/Documents"),
     N_("what changed below Documents this week, newest first in each folder")},
    {N_("tavrin-list -r --columns name,path,size,modified --human-readable \\\n"
        "  --time-style=iso8601 --format=csv --header --bom --csv-safe \\\n"
        "  ~/Documents > docs.csv"),
     N_("everything below Documents for a spreadsheet, Excel included, with readable sizes "
        "and dates")},
    {N_("tavrin-list --show folders --columns name,items --format=json /srv/share"),
     N_("each folder of the share and how many entries it holds, as JSON Lines")},
    {N_("tavrin-list --show folders --folder-sizes --human-readable ."),
     N_("each folder's size, the bytes of every file below it, readable")},
    {N_("tavrin-list -r --sort --iname '*.jpg' --iname '*.png' --size ~/Pictures"),
     N_("every photo below Pictures, each folder sorted, with sizes")},
    {N_("tavrin-list -r --show both --exclude build --exclude '*.o' ."),
     N_("a source tree without its build folders (never entered) and object files")},
    {N_("tavrin-list -r -0 --full-path --size |\n"
        "  xargs -0 -n 3 sh -c 'if [ \"$3\" = 0 ]; then rm -- \"$2\"; fi' sh"),
     N_("remove every empty file below the current folder, whatever its name holds")},
};

}  // namespace

std::string HelpText() {
    std::string out = Format(_("Usage: %s [OPTION]... [FOLDER]...\n"), kProgram);
    out += Format(_("  or:  %s [OPTION]... --files0-from=FILE\n"), kProgram);
    appendWrapped(out,
                  _("List the entries of each FOLDER (the current folder by default), one line "
                    "per entry: the name, then the columns asked for, separated by TABs."),
                  0, 0);
    appendOptions(out);
    out += '\n';
    appendWrapped(out,
                  _("FOLDERs are listed one after another, each walked on its own. Without "
                    "--columns the columns follow the name in the fixed order full path, size, "
                    "date, whatever the order of the options; with it --full-path, --size and "
                    "--date add theirs at its end where it lacks them. A value that cannot be "
                    "had is written '?'. Numbers are plain decimal digits (010 is ten)."),
                  0, 0);
    out += '\n';
    appendWrapped(out,
                  _("A long option may be shortened as long as it stays unambiguous (--rec). "
                    "Of an option given more than once the last counts, unless it is "
                    "repeatable."),
                  0, 0);
    out += '\n';
    out += _("Exit status:");
    out += '\n';
    const std::pair<const char*, const char*> statuses[] = {
        {"0", N_("everything was listed")},
        {"1", N_("some folder or entry could not be read; the rest was listed")},
        {"2", N_("a usage error, a FOLDER that cannot be used, a write error, or memory ran "
                 "out")},
        {"130, 143", N_("ended by SIGINT (Ctrl+C) or SIGTERM, after the lines made until then")},
    };
    for (const auto& [status, meaning] : statuses)
        appendItem(out, std::string("  ") + status, _(meaning), 12);
    out += '\n';
    out += _("Examples:");
    out += '\n';
    for (const Example& example : kExamples) {
        const std::string_view command = _(example.command);
        for (std::size_t at = 0; at < command.size();) {
            const std::size_t end = std::min(command.find('\n', at), command.size());
            out += "  ";
            out += command.substr(at, end - at);
            out += '\n';
            at = end + 1;
        }
        out += "      ";
        appendWrapped(out, _(example.description), 6, 6);
    }
    out += '\n';
    out += Format(_("The whole manual: man %s\n"), kProgram);
    return out;
}

}  // namespace tavrin
