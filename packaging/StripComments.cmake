# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged tree before it is packed: the compiler's
# identification notes are of no use in an installed program, and Debian's own
# packages drop them as well.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/lib/kalvoro/kalvoro")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_KALVORO_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${program}")
  endif()
endforeach()
