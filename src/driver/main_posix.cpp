// The entry point wherever the command line arrives as bytes: every system
// but Windows (main_windows.cpp).

#include "driver/run.h"

int main(int argc, char** argv) { return cfgshow::run_program(cfgshow::command_line_names(argc, argv)); }
