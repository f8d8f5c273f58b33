/*
 * Entry point: hands the arguments to RunApplication and returns its result as the exit code.
 */
#include "Application.hpp"

int main(int argc, char** argv) { return reactance::ui::RunApplication(argc, argv); }
