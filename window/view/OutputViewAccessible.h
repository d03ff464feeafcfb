// The output view to assistive technology: a read-only multi-line text with a text
// interface, offsets counting one character per line break as the view's
// selectionLength() does.
#pragma once

// Makes the accessibility framework use OutputViewAccessible for every OutputView,
// and ColumnHeaderAccessible for its header; safe to call more than once.
void InstallOutputViewAccessibleFactory();
