# Installation: the shared library, the header, a CMake package and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS zylr EXPORT zylrTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zylr.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT zylrTargets NAMESPACE zylr:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zylr)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zylrConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zylrConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zylr)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zylrConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zylrConfig.cmake ${PROJECT_BINARY_DIR}/zylrConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zylr)

# Relocatable: the prefix is found from where the .pc file is installed.
file(RELATIVE_PATH ZYLR_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ZYLR_PC_TO_PREFIX "${ZYLR_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zylr.pc.in ${PROJECT_BINARY_DIR}/zylr.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zylr.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
