# SPDX-License-Identifier: GPL-3.0-or-later
# A released binary gets the hardening Debian builds its own packages with
# (fortified functions, stack protector, PIE, full RELRO with immediate binding),
# read from dpkg-buildflags so it follows the distribution's current choice.
# Optimisation and debug flags stay the build type's own.
find_program(KALVORO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT KALVORO_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: the release build is not hardened")
  return()
endif()

function(kalvoro_dpkg_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${KALVORO_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    set(flags "")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # -g, -O2 and the source-path map belong to Debian's package builds, not to ours.
  list(FILTER flags EXCLUDE REGEX "^-g$|^-O[0-9s]?$|^-ffile-prefix-map=")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

kalvoro_dpkg_buildflags(CPPFLAGS cppflags)
kalvoro_dpkg_buildflags(CXXFLAGS cxxflags)
kalvoro_dpkg_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
# Debian's compiler makes position-independent executables by default; say so
# for any other compiler as well.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
message(STATUS "Hardened with dpkg-buildflags: ${cppflags} ${cxxflags} ${ldflags}")
