#include "TrayIcon.hpp"

#include "Unit4.hpp"

void InstallPopupMenuAndTrayIcon(TForm4* /*form*/) {}

void TForm4::N1Click() {}

void TForm4::N3Click() {}
