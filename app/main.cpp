// Tavrin Utility 2: lists the contents of a folder in a window.
#include <malloc.h>

#include "app/Startup.h"

int main(int argc, char** argv) {
#ifdef M_ARENA_MAX
    // The walk's threads hand their lines to the window, which frees them: an arena
    // per thread would only reserve address space and hold freed memory (16 walk
    // threads each took one), which under a limit on address space ends a listing
    // the window has room for. As in tavrin-list, one arena for all.
    mallopt(M_ARENA_MAX, 1);
#endif
    return tavrin::RunTavrinUtility(argc, argv);
}
