// The popup menu and the notification-area icon of the main window.
#pragma once

class TForm4;

// Called while the main window is built.
void InstallPopupMenuAndTrayIcon(TForm4* form);
