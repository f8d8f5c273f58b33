// Compiler attributes the hot paths of the core rely on: where a function is
// worked into its callers and where it is kept apart decides how many
// registers a reading or writing sets up. Other compilers simply drop them.
#pragma once

#if defined(__GNUC__)
#define REACTANCE_ATTRIBUTE(name) [[gnu::name]]
#else
#define REACTANCE_ATTRIBUTE(name)
#endif
