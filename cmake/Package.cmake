# `cpack -G DEB` in a build tree makes busride_<version>_<arch>.deb of what `cmake --install`
# puts under /usr: the programs (stripped), their data, the desktop entry and icon, the
# AppStream metadata, the manual pages, the copyright and changelog. Its dependencies are
# worked out from the libraries the programs link (dpkg-shlibdeps).
if(EMSCRIPTEN OR NOT TARGET busride)
  return()
endif()

set(_doc "${CMAKE_INSTALL_DATADIR}/doc/busride")
set(_packaging "${CMAKE_BINARY_DIR}/packaging")
configure_file("${CMAKE_SOURCE_DIR}/desktop/share/busride.metainfo.xml"
  "${_packaging}/com.example.busride.metainfo.xml" @ONLY)
install(FILES "${_packaging}/com.example.busride.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" DESTINATION "${_doc}")
# The programs live in bin/ as in any other install (PATH, the desktop entry), not games/.
install(FILES "${CMAKE_SOURCE_DIR}/packaging/lintian-overrides"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME busride)

# Manual pages and the changelog go compressed, as Debian has them (gzip -n: no name or time,
# so the bytes depend only on the text).
find_program(BUSRIDE_GZIP gzip REQUIRED)
set(_compressed)
foreach(page desktop/share/busride.6 desktop/share/busride-server.1 packaging/changelog)
  get_filename_component(_name "${page}" NAME)
  add_custom_command(OUTPUT "${_packaging}/${_name}.gz"
    COMMAND "${BUSRIDE_GZIP}" -9nc "${CMAKE_SOURCE_DIR}/${page}" > "${_packaging}/${_name}.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/${page}" VERBATIM)
  list(APPEND _compressed "${_packaging}/${_name}.gz")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${_compressed})
install(FILES "${_packaging}/busride.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${_packaging}/busride-server.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_packaging}/changelog.gz" DESTINATION "${_doc}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME busride)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "children's game about four buses")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The child picks one of four buses, drives it from the driver's seat, stops at
 six bus stops with the horn so that passengers board, then greets the
 passengers who call in the cabin; every boarding gives an item card.
 Narration in Korean and English. With the development server of its online
 side.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Bus Ride developers <maintainers@busride.example.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://busride.example.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Most of the data are pictures and sounds that are compressed already.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
