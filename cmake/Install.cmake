# What `cmake --install` puts where: the game and the development server in bin/, the
# generated asset tree and the server's demo configuration in share/busride/, and a desktop
# entry with its icon. Both programs look for their data relative to their own folder first
# (eng::Paths::besideProgramOr), so an installed copy never reads the source tree.
include(GNUInstallDirs)
set(BUSRIDE_DATA_DIR "${CMAKE_INSTALL_DATADIR}/busride")
file(RELATIVE_PATH _data_from_bin "/${CMAKE_INSTALL_BINDIR}" "/${BUSRIDE_DATA_DIR}")
foreach(target busride busride_server_lib)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE BUSRIDE_INSTALLED_DATA="${_data_from_bin}")
  endif()
endforeach()
# The build tree holds the same data folder beside its program folders (desktop/, server/,
# tests/ and bench/ sit one below it, as bin/ does), made of links into the source tree: a
# built program finds its data as an installed one does, and carries no path of this machine.
if(NOT EMSCRIPTEN)
  cmake_path(ABSOLUTE_PATH _data_from_bin BASE_DIRECTORY "${CMAKE_BINARY_DIR}/desktop"
    NORMALIZE OUTPUT_VARIABLE _build_data)
  file(MAKE_DIRECTORY "${_build_data}/server")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/assets" "${_build_data}/assets" SYMBOLIC)
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/server/demo/config.json" "${_build_data}/server/config.json"
    SYMBOLIC)
endif()

if(TARGET busride)
  install(TARGETS busride RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/share/busride.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/share/busride.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The tree the build generates; the review sheets and the generator's own state stay behind.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${BUSRIDE_DATA_DIR}/assets
    PATTERN "_contact" EXCLUDE PATTERN ".assetgen*" EXCLUDE)
endif()
if(TARGET busride-server)
  install(TARGETS busride-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/server/demo/config.json
    DESTINATION ${BUSRIDE_DATA_DIR}/server)
endif()
