# Our own code compiles with every warning fatal; third-party headers come in as system headers.
function(orvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Under ThreadSanitizer, programs keep their instrumented inline copies to themselves; see the file.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
  add_link_options(
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/ThreadSanitizerExports.map")
endif()

# One static library per source folder.
function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  orvane_warnings(${name})
endfunction()

# One test executable per test folder, registered with CTest through GoogleTest.
function(orvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE orvane_testsupport ${ARG_LIBS})
  # Qt WebEngine deletes some of its own objects with the wrong size; see the file.
  if("webengine" IN_LIST ARG_LABELS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/WebEngineSizedDeletes.cpp)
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
