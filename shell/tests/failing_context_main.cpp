/*
 * Starts the shell with a context factory that throws, exercising the creation-failure path.
 */
#include <stdexcept>

#include "shell/run_shell.h"

int main(int argc, char** argv) {
  return op::run_shell_with(argc, argv, []() -> fw::Context {
    throw std::runtime_error("the asset table could not be read");
  });
}
