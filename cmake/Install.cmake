# What `cmake --install` puts into a prefix for host developers: the library, the public
# headers, the host program, a CMake package (find_package(Vexlar) -> Vexlar::vexlar) and
# a pkg-config file; on Windows also the .def file and an import library made from it.
# CPack packs the same files: a Debian package natively, a ZIP of the Windows build.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(vexlar INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
if(WIN32)
  set(vexlar_link_name Vexlar)
else()
  # libvexlar.so -> libvexlar.so.1 -> libvexlar.so.1.2.0, in the build tree too, where the
  # host and the tests open libvexlar.so beside them.
  if(PROJECT_VERSION_PATCH STREQUAL "")
    set(PROJECT_VERSION_PATCH 0)
  endif()
  set_target_properties(vexlar PROPERTIES
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  set(vexlar_link_name vexlar)
endif()

install(TARGETS vexlar EXPORT VexlarTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS vexlar_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vexlar DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/src/frame/vexlar.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Vexlar)
install(EXPORT VexlarTargets NAMESPACE Vexlar:: DESTINATION ${package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VexlarConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VexlarConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VexlarConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VexlarConfig.cmake ${PROJECT_BINARY_DIR}/VexlarConfigVersion.cmake
  DESTINATION ${package_dir})

# The pkg-config file finds its prefix from where it lies, so the installed tree may move.
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${pkgconfig_dir} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vexlar.pc.in ${PROJECT_BINARY_DIR}/vexlar.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexlar.pc DESTINATION ${pkgconfig_dir})

set(CPACK_PACKAGE_NAME vexlar)
set(CPACK_PACKAGE_VENDOR "Vexlar")
set(CPACK_PACKAGE_CONTACT "Vexlar maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fast discrete transforms as plug-in modules for data-flow hosts")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
