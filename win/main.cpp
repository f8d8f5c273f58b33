#include <windows.h>

#include "Frame.hpp"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return reactance::win::RunApplication(instance);
}
