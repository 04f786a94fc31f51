# cmake --install build --prefix P: the game, its tools and the codec in a standard layout, with the
# desktop entry, the icons and the AppStream metainfo.
#   P/bin/tolvek, P/bin/plix (and every other program under tools/ except the media builder)
#   P/lib/tolvek/libnqn.so        the codec, found through the programs' run path
#   P/share/tolvek/Media.Plix     found by the game from bin/ through TOLVEK_DATA_FROM_BIN
#   P/share/applications, P/share/metainfo, P/share/icons/hicolor, P/share/doc/tolvek/README.md
include(GNUInstallDirs)

set(TOLVEK_APP_ID org.tolvek.Tolvek)
set(TOLVEK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tolvek)
set(TOLVEK_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/tolvek)
file(RELATIVE_PATH _tolvek_data_from_bin /${CMAKE_INSTALL_BINDIR} /${TOLVEK_INSTALL_DATADIR})
file(RELATIVE_PATH _tolvek_lib_from_bin /${CMAKE_INSTALL_BINDIR} /${TOLVEK_INSTALL_LIBDIR})

# The programs that bind the codec look for it beside themselves first (the build tree), then
# through their run path (the installed tree).
set(_tolvek_programs)
if(TARGET tolvek)
  list(APPEND _tolvek_programs tolvek)
  target_compile_definitions(tolvek PRIVATE TOLVEK_DATA_FROM_BIN="${_tolvek_data_from_bin}/")
endif()
get_property(_tool_dirs DIRECTORY ${PROJECT_SOURCE_DIR}/tools PROPERTY SUBDIRECTORIES)
foreach(_dir IN LISTS _tool_dirs)
  get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "EXECUTABLE" AND NOT _target STREQUAL "mediagen")
      list(APPEND _tolvek_programs ${_target})
    endif()
  endforeach()
endforeach()
foreach(_program IN LISTS _tolvek_programs)
  set_target_properties(${_program} PROPERTIES INSTALL_RPATH "$ORIGIN/${_tolvek_lib_from_bin}")
endforeach()
install(TARGETS ${_tolvek_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET nqn)
  install(TARGETS nqn LIBRARY DESTINATION ${TOLVEK_INSTALL_LIBDIR} NAMELINK_SKIP)
endif()

if(TOLVEK_MEDIA)
  install(FILES ${CMAKE_BINARY_DIR}/bin/Media.Plix DESTINATION ${TOLVEK_INSTALL_DATADIR})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
configure_file(${PROJECT_SOURCE_DIR}/dist/${TOLVEK_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/dist/${TOLVEK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${TOLVEK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TOLVEK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The README tells how to play, where settings live and the key names Keys.txt takes.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvek)

# cmake --build build --target uninstall removes what the last install put down.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the installed files")
