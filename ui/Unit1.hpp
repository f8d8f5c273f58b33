// The About window.
#pragma once

class TForm4;

// Creates the About window, hidden, owned by the main window so that it goes
// with it.
void CreateAboutWindow(TForm4* owner);
