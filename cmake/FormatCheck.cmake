# SPDX-License-Identifier: GPL-3.0-or-later
# Fails the configure step when a C++ file differs from .clang-format, so the
# style is checked before anything is built. Skipped without clang-format or git.
find_program(CLANG_FORMAT_EXE NAMES clang-format)
find_package(Git QUIET)
if(NOT CLANG_FORMAT_EXE OR NOT GIT_FOUND)
  message(STATUS "Style check skipped: clang-format or git is missing")
  return()
endif()
execute_process(
  COMMAND ${GIT_EXECUTABLE} ls-files -- *.cpp *.h
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE kalvoro_cxx_files
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE kalvoro_git_result)
if(NOT kalvoro_git_result EQUAL 0)
  message(STATUS "Style check skipped: not a git checkout")
  return()
endif()
string(REPLACE "\n" ";" kalvoro_cxx_files "${kalvoro_cxx_files}")
execute_process(
  COMMAND ${CLANG_FORMAT_EXE} --dry-run --Werror ${kalvoro_cxx_files}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  RESULT_VARIABLE kalvoro_format_result
  ERROR_VARIABLE kalvoro_format_errors)
if(NOT kalvoro_format_result EQUAL 0)
  message(FATAL_ERROR "These files differ from .clang-format (run clang-format -i on them):\n${kalvoro_format_errors}")
endif()
message(STATUS "Style check passed")
