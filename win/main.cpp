#include <windows.h>

#include "Application.hpp"

// Passes the instance to RunApplication; its result becomes the exit code.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return reactance::win::RunApplication(instance);
}
