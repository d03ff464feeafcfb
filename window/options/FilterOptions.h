// The options table's rows of the Filter dialog (OptionHome::kFilterDialog): what
// the command has and the form does not — hidden entries, a sub-folder depth,
// names left out, one file system, links not followed — and the lister's kind,
// extension, size and time filters. Each is off, or empty, by default, so that the
// listing is today's. Part of the one table (WindowOptions.h), kept apart for its
// size; the options room's own.
#pragma once

#include <vector>

#include "window/options/WindowOptions.h"

namespace tavrin {

// The rows in the dialog's keyboard order.
std::vector<WindowOption> FilterDialogOptions();

}  // namespace tavrin
