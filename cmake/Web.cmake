# The browser build (make web): emcmake with the libraries that scripts/build-web-libs.sh put in
# TOLVEK_WEB_PREFIX. Only the game itself is built; Media.Plix comes from the desktop build.
set(TOLVEK_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build-web/libs/prefix" CACHE PATH "Libraries built for the browser")
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "TOLVEK_WEB needs the emscripten toolchain: configure with emcmake cmake")
endif()
set(TOLVEK_MEDIA OFF CACHE BOOL "" FORCE)
set(TOLVEK_TESTS OFF CACHE BOOL "" FORCE)
set(TOLVEK_BENCH OFF CACHE BOOL "" FORCE)
list(PREPEND CMAKE_FIND_ROOT_PATH "${TOLVEK_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${TOLVEK_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${TOLVEK_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ZLIB_ROOT "${TOLVEK_WEB_PREFIX}")
# The game throws and catches (a damaged file, a level that fails to start): keep C++ exceptions.
add_compile_options(-fexceptions)
# The drawing code's SSE2 paths, as on the desktop, through the browser's 128-bit SIMD.
add_compile_options(-msimd128 -msse2)
# No threads (they would need cross-origin isolation headers): what runs on a thread on the desktop
# runs from the main loop or the audio callback (see TOLVEK_NO_THREADS in the code).
add_compile_definitions(TOLVEK_NO_THREADS)
add_link_options(-fexceptions)

# tolvek_web_executable(TARGET): the game as tolvek.js + tolvek.wasm + tolvek.data (Media.Plix,
# preloaded into the virtual file system beside the program) and the page tolvek.html.
function(tolvek_web_executable target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/WebFileModes.cpp)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # The desktop's blocking message loop yields to the browser while it waits (asyncify).
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    # The settings folder is kept in IndexedDB (the page mounts it).
    -lidbfs.js
    # SDL's audio needs these two runtime functions (a file, so no shell mangles the '$').
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web-library-funcs.json
    "SHELL:--preload-file ${TOLVEK_MEDIA_PACKAGE}@/Media.Plix")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TOLVEK_MEDIA_PACKAGE})
  configure_file(${PROJECT_SOURCE_DIR}/src/platform/web/tolvek.html ${CMAKE_BINARY_DIR}/tolvek.html COPYONLY)
endfunction()

# tolvek_web_replay_executable(TARGET): the replay runner for the browser tests (tests/web/): run by
# the test page on files it fetches, with the same package preloaded as tolvek-replay.data.
function(tolvek_web_replay_executable target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/WebNQN.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/WebFileModes.cpp)
  target_link_libraries(${target} PRIVATE nqn)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sINVOKE_RUN=0 -sEXIT_RUNTIME=1
    "-sEXPORTED_RUNTIME_METHODS=callMain,FS"
    "SHELL:--preload-file ${TOLVEK_MEDIA_PACKAGE}@/Media.Plix")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TOLVEK_MEDIA_PACKAGE})
  configure_file(${PROJECT_SOURCE_DIR}/tests/web/replay.html ${CMAKE_BINARY_DIR}/replay.html COPYONLY)
endfunction()
