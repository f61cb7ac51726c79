/*
 * Runs the shell over the compiled-in asset table and returns the shell's result as the exit code.
 */
#include "context/embedded_assets.h"
#include "shell/run_shell.h"

int main(int argc, char** argv) { return op::run_shell(argc, argv, op::embedded_assets()); }
