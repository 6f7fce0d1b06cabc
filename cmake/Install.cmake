# What `cmake --install` puts into a prefix for host developers: the library, the public
# headers, the host program, a CMake package (find_package(Vexlar) -> Vexlar::vexlar), a
# pkg-config file, natively the host's man page and bash completion, and on Windows the
# .def file and an import library made from it.
# CPack packs the same files: natively three Debian packages (libvexlar1, libvexlar-dev and
# vexlar), for Windows a ZIP of the build.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(PROJECT_VERSION_PATCH STREQUAL "")
  set(PROJECT_VERSION_PATCH 0)
endif()
target_include_directories(vexlar INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
if(WIN32)
  set(vexlar_link_name Vexlar)
else()
  # libvexlar.so -> libvexlar.so.1 -> libvexlar.so.1.2.0, in the build tree too, where the
  # host and the tests open libvexlar.so beside them.
  set_target_properties(vexlar PROPERTIES
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  set(vexlar_link_name vexlar)
endif()

# Three components, packed natively as Debian packs a library: the shared library
# (libvexlar1), what a host is built with (libvexlar-dev) and the command-line host
# (vexlar).
install(TARGETS vexlar EXPORT VexlarTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libs
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libs NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
if(TARGET vexlar_host)
  install(TARGETS vexlar_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
endif()
if(TARGET vexlar_host_texts)
  install(FILES ${PROJECT_BINARY_DIR}/share/man/vexlar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
  install(FILES ${PROJECT_BINARY_DIR}/share/bash-completion/vexlar
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vexlar DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/src/frame/vexlar.def DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
endif()

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Vexlar)
install(EXPORT VexlarTargets NAMESPACE Vexlar:: DESTINATION ${package_dir} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VexlarConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VexlarConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VexlarConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VexlarConfig.cmake ${PROJECT_BINARY_DIR}/VexlarConfigVersion.cmake
  DESTINATION ${package_dir} COMPONENT dev)

# The pkg-config file finds its prefix from where it lies, so the installed tree may move.
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${pkgconfig_dir} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vexlar.pc.in ${PROJECT_BINARY_DIR}/vexlar.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexlar.pc DESTINATION ${pkgconfig_dir} COMPONENT dev)

set(VEXLAR_MAINTAINER "Vexlar developers <developers@vexlar.invalid>" CACHE STRING
    "Name and address of the packages' maintainer")
set(CPACK_PACKAGE_NAME vexlar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_VENDOR "Vexlar")
set(CPACK_PACKAGE_CONTACT "${VEXLAR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fast discrete transforms as plug-in modules for data-flow hosts")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  # Every package carries its copyright file in its own documentation folder.
  set(vexlar_packages libs libvexlar${PROJECT_VERSION_MAJOR} dev libvexlar-dev cli vexlar)
  while(vexlar_packages)
    list(POP_FRONT vexlar_packages component package)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${component})
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  endwhile()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL libs dev cli)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXLAR_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(vexlar_same_version "libvexlar${PROJECT_VERSION_MAJOR} (= ${CPACK_PACKAGE_VERSION})")
  set(CPACK_DEBIAN_LIBS_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_CLI_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${vexlar_same_version}")
  # The host opens the library at run time, so the shared-library scan cannot see it.
  set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${vexlar_same_version}")
  set(CPACK_COMPONENT_LIBS_DESCRIPTION "Fast discrete transforms as plug-in modules: the shared library")
  set(CPACK_COMPONENT_DEV_DESCRIPTION "Fast discrete transforms as plug-in modules: headers and build files")
  set(CPACK_COMPONENT_CLI_DESCRIPTION "Fast discrete transforms as plug-in modules: the command-line host")
endif()
include(CPack)
