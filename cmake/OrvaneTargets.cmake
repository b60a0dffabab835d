# Our own code compiles with every warning fatal; third-party headers come in as system headers.
function(orvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Under ThreadSanitizer, programs keep their instrumented inline copies to themselves; see the file.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
  add_link_options(
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/ThreadSanitizerExports.map")
endif()

# One static library per source folder. Its headers are included as "<folder>/<Name>.h" through
# an include root of its own, which holds that folder alone; the roots of the libraries it links
# publicly come with them. A library therefore sees the folders of the layers below it and no
# others, and an include of a layer above fails to compile.
function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  # Made afresh at every configure, so that a renamed folder leaves no stale link behind.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  orvane_warnings(${name})
endfunction()

# One test executable per test folder, registered with CTest through GoogleTest.
function(orvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE orvane_testsupport ${ARG_LIBS})
  # Qt WebEngine deletes some of its own objects with the wrong size; it and a real X server's
  # client libraries pass data between their threads in ways ThreadSanitizer cannot follow; see
  # the files.
  if("webengine" IN_LIST ARG_LABELS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/WebEngineSizedDeletes.cpp)
  endif()
  if("webengine" IN_LIST ARG_LABELS OR "xserver" IN_LIST ARG_LABELS)
    target_sources(${name}
                   PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/PrebuiltThreadsSanitizerOptions.cpp)
  endif()
  orvane_warnings(${name})
  # Test code gains nothing from optimisation and compiles twice as fast without it; line tables
  # are kept for backtraces.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0 -g1>)
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()
