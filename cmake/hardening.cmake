# The hardening Debian builds its packages with: a position-independent executable, a stack
# protector, checked string and memory functions, and relocations made read-only before the
# program runs. The checked functions need the optimiser, so only optimised builds get them.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
