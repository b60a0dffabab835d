cmake_minimum_required(VERSION 3.25)

# Installs the build in BUILD_DIR into a fresh PREFIX and checks that exactly the programs, the
# desktop entry and the icon it names arrived, the render worker and the web engine launcher beside
# the program.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected
  bin/orvane
  bin/orvane-render
  bin/orvane-webengine
  share/applications/orvane.desktop
  share/icons/hicolor/scalable/apps/orvane.svg)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

foreach(program orvane orvane-render orvane-webengine)
  execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE executable)
  if(NOT executable EQUAL 0)
    message(FATAL_ERROR "${program} is not executable")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/orvane.desktop" icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=orvane")
  message(FATAL_ERROR "the desktop entry names the icon '${icon}'")
endif()
file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/orvane.svg" svg LIMIT 64)
if(NOT svg MATCHES "^<svg xmlns=\"http://www.w3.org/2000/svg\"")
  message(FATAL_ERROR "the icon is no SVG picture: ${svg}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
