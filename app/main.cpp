// Tavrin Utility 2: lists the contents of a folder in a window.
#include "app/Startup.h"

int main(int argc, char** argv) { return tavrin::RunTavrinUtility(argc, argv); }
