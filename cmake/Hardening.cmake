# Programs built the way the distributions build their own: position-independent
# executables, a stack protector, relocations read-only and bound at start, and
# in optimised builds the checked variants of the C library's buffer functions,
# stack clash protection (every page of a large frame is touched in turn, so
# that no frame can leap the guard page below the stack) and control-flow
# protection (indirect branches land only on marked entries; returns are
# checked against a shadow stack where the processor and the system keep one).
include(CheckPIESupported)
include(CheckCXXCompilerFlag)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_compile_options(-fstack-protector-strong)
  add_link_options(LINKER:-z,relro,-z,now)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # The checked functions need the optimiser; the sanitizers check those calls
  # themselves and would lose sight of them behind the checked variants.
  if(NOT REACTANCE_SANITIZE AND NOT REACTANCE_LIBFUZZER)
    add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=3>")
  endif()
  # Each where the target has it: control-flow protection is x86's alone.
  foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "REACTANCE_CXX_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      add_compile_options("$<${optimised}:${flag}>")
    endif()
  endforeach()
endif()
