// The application: the start-up sequence, the run and the end. The top of the
// Windows program; only main includes it.
#pragma once

#include <windows.h>

namespace reactance::win {

// The main program: the start-up sequence, the run and the end. Returns the
// process exit code.
int RunApplication(HINSTANCE instance);

// The decimal separator from the user's regional settings, read into the core's
// conversions.
void ReadRegionalDecimalSeparator();

}  // namespace reactance::win
