# The hardening Debian asks of every program it ships, for every build type:
# position-independent executables, stack protector, fortified C library calls
# (where the optimiser can see buffer sizes) and a read-only relocation table
# resolved at start-up. Included from the top CMakeLists.txt when
# TAVRIN_HARDENING is on.

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

include(CheckCXXCompilerFlag)
add_compile_options(-fstack-protector-strong)
# Stack clash protection and control-flow protection (CET), where the compiler
# and the target have them (GCC and clang on x86-64; -fcf-protection is x86 only).
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "TAVRIN_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()
# _FORTIFY_SOURCE needs optimisation and warns without it. A level the packager
# gives (Debian's dpkg-buildflags pass it in CXXFLAGS) or the compiler defines
# itself (as some distributions' compilers do) is kept as it is.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-O2 ${CMAKE_CXX_FLAGS}")
check_cxx_source_compiles("#ifndef _FORTIFY_SOURCE
#error no level given
#endif
int main() { return 0; }" TAVRIN_FORTIFY_LEVEL_GIVEN)
unset(CMAKE_REQUIRED_FLAGS)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
if(NOT TAVRIN_FORTIFY_LEVEL_GIVEN AND NOT "${CMAKE_CXX_FLAGS_${build_type}}" MATCHES "_FORTIFY_SOURCE")
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options($<${optimised}:-D_FORTIFY_SOURCE=2>)
  unset(optimised)
endif()
unset(build_type)
add_link_options(LINKER:-z,relro LINKER:-z,now)
