# Programs built the way the distributions build their own: position-independent
# executables, a stack protector, relocations read-only and bound at start, and
# in optimised builds the checked variants of the C library's buffer functions.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_compile_options(-fstack-protector-strong)
  add_link_options(LINKER:-z,relro,-z,now)
  # The checked functions need the optimiser; the sanitizers check those calls
  # themselves and would lose sight of them behind the checked variants.
  if(NOT REACTANCE_SANITIZE AND NOT REACTANCE_LIBFUZZER)
    set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
  endif()
endif()
