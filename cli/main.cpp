#include "cli/ListCommand.h"

int main(int argc, char** argv) { return tavrin::RunListProgram(argc, argv); }
