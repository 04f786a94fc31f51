# Build helpers shared by every subsystem, test, benchmark and fuzz folder.

set(TOLVEK_WARNINGS -Wall -Wextra)
set(TOLVEK_SANITIZER_FLAGS "")
if(TOLVEK_SANITIZE)
  set(TOLVEK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(TOLVEK_THREAD_SANITIZE)
  set(TOLVEK_SANITIZER_FLAGS -fsanitize=thread)
elseif(TOLVEK_FUZZ)
  set(TOLVEK_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
endif()
if(TOLVEK_SANITIZER_FLAGS)
  add_compile_options(${TOLVEK_SANITIZER_FLAGS})
  add_link_options(${TOLVEK_SANITIZER_FLAGS})
endif()
# The ASan+UBSan tree is a Debug build (asserts on), but the game's own libraries get -O1, as the
# sanitizers advise: unoptimised, the level replays and whole-game tests run twice as long.
set(TOLVEK_LIBRARY_OPTIMISE "")
if(TOLVEK_SANITIZE)
  set(TOLVEK_LIBRARY_OPTIMISE -O1)
endif()

# tolvek_library(NAME [SOURCES ...] [DEPS ...])
# A static library tolvek_NAME from the listed sources (default: every .cpp in the calling folder).
# Everything includes from src/: #include "graphics/PallixSprites32.h".
function(tolvek_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    # A folder with headers only so far.
    add_library(tolvek_${name} INTERFACE)
    target_include_directories(tolvek_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tolvek_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(tolvek_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tolvek_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(tolvek_${name} PRIVATE ${TOLVEK_WARNINGS} ${TOLVEK_LIBRARY_OPTIMISE})
  target_link_libraries(tolvek_${name} PUBLIC ${ARG_DEPS})
endfunction()

# tolvek_unoptimised_test_sources(SOURCES ...): the test's own files (those in the calling folder) are
# compiled without optimisation. They are most of a tree's compile time and run for a moment; what they
# test (the libraries, and any unit of src/ or tools/ compiled into a test) keeps the tree's flags.
function(tolvek_unoptimised_test_sources)
  foreach(source IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${source})
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -O0)
    endif()
  endforeach()
endfunction()

# tolvek_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...])
# A GoogleTest program run by CTest headless (LABELS: see tests/CMakeLists.txt): SDL's dummy video and audio drivers, a private
# settings folder, and TOLVEK_TEST_PACKAGE naming the built Media.Plix.
function(tolvek_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # The sanitizer tree runs no no-asan test: a program of such tests only is not even built there.
  if(TOLVEK_SANITIZE AND "no-asan" IN_LIST ARG_LABELS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TOLVEK_WARNINGS})
  tolvek_unoptimised_test_sources(${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The environment goes through an env launcher: a list in the ENVIRONMENT property does not
  # survive test discovery.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/config;TOLVEK_TEST_PACKAGE=${TOLVEK_MEDIA_PACKAGE};TOLVEK_SOURCE_DIR=${PROJECT_SOURCE_DIR};TOLVEK_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  set(labels)
  if(ARG_LABELS)
    set(labels PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  # The programs under each label, so that a tree which runs one label builds only those (tests/).
  foreach(label IN LISTS ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY TOLVEK_TEST_PROGRAMS_${label} ${name})
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    ${labels})
endfunction()

# tolvek_add_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark program in bin/.
function(tolvek_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TOLVEK_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# tolvek_add_fuzzer(NAME SOURCES ... [LIBS ...] [CORPUS dir])
# A libFuzzer program; CTest runs it for a few seconds over its seed corpus (new finds go to a
# scratch folder, never into the repository).
function(tolvek_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  set(scratch ${CMAKE_BINARY_DIR}/fuzz-scratch/${name})
  set_property(GLOBAL APPEND PROPERTY TOLVEK_FUZZERS ${name})
  add_test(NAME ${name}
    COMMAND sh -c "rm -rf '${scratch}' && mkdir -p '${scratch}' && exec '$<TARGET_FILE:${name}>' -max_total_time=${TOLVEK_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 '${scratch}' '${ARG_CORPUS}'")
endfunction()
set(TOLVEK_FUZZ_SECONDS 4 CACHE STRING "Seconds each fuzz target runs under CTest")

# Adds every immediate subfolder of the calling folder that has a CMakeLists.txt, in name order
# (tests, tools, benchmarks, fuzzers; src/ lists its libraries in the order of their layers).
macro(tolvek_add_subfolders)
  file(GLOB _tolvek_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _tolvek_children)
  foreach(_child IN LISTS _tolvek_children)
    get_filename_component(_child ${_child} DIRECTORY)
    add_subdirectory(${_child})
  endforeach()
endmacro()
