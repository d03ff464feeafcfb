// The text of a time column in each time style (TimeStyle).
#pragma once

#include <string>
#include <string_view>

#include "lister/fs/FolderEntry.h"
#include "lister/request/Columns.h"
#include "lister/time/LocalTime.h"
#include "lister/time/LocalTimeCache.h"

namespace tavrin {

// Appends `time` in local time (TZ) as `style` writes it:
// - kDefault: "YYYY-MM-DD HH<sep>MM" with `timeSeparator` (AppendDateText);
// - kLongIso: "YYYY-MM-DD HH:MM";
// - kFullIso: "YYYY-MM-DD HH:MM:SS.NNNNNNNNN +HHMM", as ls --time-style=full-iso;
// - kIso8601: "YYYY-MM-DDTHH:MM:SS+HH:MM", as date --iso-8601=seconds;
// - kFormat: strftime's text of style.format in the locale (LC_TIME), with %N the
//   nanoseconds in nine digits, as date(1) has it; written as it comes (a format
//   may hold any byte: the record format escapes it as it escapes names).
// Years are written as AppendDateText writes them (zero-padded to four digits, a
// "-" before years before 0). Converts through `cache`, the calling thread's own.
void AppendTimeText(std::string& out, const FileTime& time, const TimeStyle& style,
                    std::string_view timeSeparator, LocalTimeCache& cache);

// The offset from UTC as strftime's %z ("+0200", "-0330") or, with `colon`, %:z
// ("+02:00"); seconds of an offset are dropped, as strftime drops them.
void AppendUtcOffset(std::string& out, int secondsEast, bool colon);

}  // namespace tavrin
