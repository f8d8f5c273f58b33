#include "Unit1.hpp"

void CreateAboutWindow(TForm4* /*owner*/) {}
