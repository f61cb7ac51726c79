/*
 * Process entry point; its exit status is whatever run_shell returns.
 */
#include "shell/run_shell.h"

int main(int argc, char** argv) { return op::run_shell(argc, argv); }
