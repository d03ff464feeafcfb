// The listing's header to assistive technology: a grouping named for what it is,
// with one child a column, of role ColumnHeader, named as the header shows it (the
// window's language) and placed where its section is on screen.
#pragma once

// Makes the accessibility framework use it for every ColumnHeader; safe to call
// more than once (InstallOutputViewAccessibleFactory calls it).
void InstallColumnHeaderAccessibleFactory();
