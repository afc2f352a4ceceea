# SPDX-License-Identifier: GPL-3.0-or-later
# kalvoro_form_layouts(<variable> <folder>): generates, at build time, the
# header of each Qt window definition's layout (cmake/FormLayout.cmake) as
# <folder>/win32/form/<form>.h, and sets <variable> to their paths.
function(kalvoro_form_layouts variable folder)
  set(layouts)
  foreach(form UfrmMain UfrmMem UfrmEdit)
    set(layout ${folder}/win32/form/${form}.h)
    add_custom_command(
      OUTPUT ${layout}
      COMMAND ${CMAKE_COMMAND} -DUI=${PROJECT_SOURCE_DIR}/forms/${form}.ui -DOUT=${layout}
              -P ${PROJECT_SOURCE_DIR}/cmake/FormLayout.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/forms/${form}.ui ${PROJECT_SOURCE_DIR}/cmake/FormLayout.cmake
      COMMENT "Reading the places of forms/${form}.ui")
    list(APPEND layouts ${layout})
  endforeach()
  set(${variable} ${layouts} PARENT_SCOPE)
endfunction()
