# Helpers that keep each folder's build description to one line.

# busride_library(NAME SOURCES_GLOB... [EXCLUDE regex] [DEPS targets...])
# A static library of every .cpp matching the globs (re-globbed when files appear).
# With no sources yet it is an interface library, so a module can land header-first.
function(busride_library name)
  cmake_parse_arguments(A "" "EXCLUDE" "GLOBS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs)
  foreach(g ${A_GLOBS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${g})
    list(APPEND srcs ${found})
  endforeach()
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_PRIVATE_DEPS})
  endif()
endfunction()

# Test properties every test process gets under the thread sanitizer (the programs a test
# starts inherit them): the suppression of SDL's own memory calls (tests/tsan.supp says why).
set(BUSRIDE_SANITIZER_TEST_PROPERTIES "")
if(BUSRIDE_SANITIZE STREQUAL "thread")
  set(BUSRIDE_SANITIZER_TEST_PROPERTIES ENVIRONMENT_MODIFICATION
    "TSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endif()

# busride_tests(NAME DIR LABEL DEPS...): one GoogleTest executable for a test folder,
# each test registered with CTest under LABEL with a time-out.
function(busride_tests name dir label)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    # A renamed or emptied folder must not drop its tests out of the suite unnoticed.
    message(FATAL_ERROR "busride_tests(${name}): no test sources in ${dir}")
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} eng_testing GTest::gtest GTest::gmock GTest::gtest_main
    Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    BUSRIDE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BUSRIDE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  busride_unoptimised_test_sources(${name})
  include(GoogleTest)
  # Tests keep their default writable paths inside the build tree, never in the user's
  # real data directory (./test empties it before each run).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} TIMEOUT 120
      ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data" ${BUSRIDE_SANITIZER_TEST_PROPERTIES}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# Under the sanitizers only the code under test is optimised: test sources (long expanded
# assertion macros) compile in half the time at -O0 and run nearly as fast.
function(busride_unoptimised_test_sources name)
  if(BUSRIDE_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
endfunction()
