// The few window-system calls that Qt does not offer.
#pragma once

class QWidget;

namespace reactance {

// Leaves a top-level window's title truly empty. Qt puts the program's name
// into an empty title on X11; elsewhere this does nothing.
void ClearNativeTitle(QWidget* window);

}  // namespace reactance
