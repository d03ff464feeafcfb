# The hardening Debian asks of every program it ships, for every build type:
# position-independent executables, stack protector, fortified C library calls
# (where the optimiser can see buffer sizes) and a read-only relocation table
# resolved at start-up. Included from the top CMakeLists.txt when
# TAVRIN_HARDENING is on.

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
# _FORTIFY_SOURCE needs optimisation and warns without it. -U first, so that a
# level already given in CXXFLAGS gives no redefinition warning.
set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
unset(optimised)
add_link_options(LINKER:-z,relro LINKER:-z,now)
