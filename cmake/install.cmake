# What `cmake --install` puts under the prefix: the program, its modules, its driver files, the
# manual page, a desktop entry with its icon, and bash completion. The program finds its data and
# module directories relative to its own path, so a relocated prefix and DESTDIR staging work.
include(GNUInstallDirs)

# `install` and `package` take what is built; the tests and benchmarks are not installed.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(SSTV_DATA_DIR ${CMAKE_INSTALL_DATADIR}/sstv)
file(RELATIVE_PATH SSTV_DATA_FROM_BINARY ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/sstv)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/host/installed_data.cpp
                            PROPERTIES COMPILE_DEFINITIONS SSTV_DATA_FROM_BINARY="${SSTV_DATA_FROM_BINARY}")
# The modules (SDL, terminal) in a library directory of the program's own, found the same way; under
# the multiarch name where the machine has one, as Debian keeps a package's private libraries
# (and no ldconfig is called for them).
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(SSTV_MODULE_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/sstv)
else()
  set(SSTV_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/sstv)
endif()
file(RELATIVE_PATH SSTV_MODULES_FROM_BINARY ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${SSTV_MODULE_DIR})
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/modules/load_module.cpp
                            PROPERTIES COMPILE_DEFINITIONS SSTV_MODULES_FROM_BINARY="${SSTV_MODULES_FROM_BINARY}")

# The manual page, from its scdoc source; installed compressed, as Debian keeps manual pages.
find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)
set(SSTV_MAN_PAGE ${CMAKE_BINARY_DIR}/sstv.1)
add_custom_command(
  OUTPUT ${SSTV_MAN_PAGE} ${SSTV_MAN_PAGE}.gz
  COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${SCDOC} ${CMAKE_SOURCE_DIR}/docs/sstv.1.scd
          ${SSTV_MAN_PAGE}
  COMMAND ${GZIP} -9nkf ${SSTV_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/sstv.1.scd
  COMMENT "Writing the manual page"
  VERBATIM)
add_custom_target(sstv_man ALL DEPENDS ${SSTV_MAN_PAGE} ${SSTV_MAN_PAGE}.gz)

# The changelog (Debian's format, as a native package keeps it), compressed reproducibly.
set(SSTV_DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${SSTV_DEBIAN_CHANGELOG}
  COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${GZIP} ${CMAKE_SOURCE_DIR}/data/changelog
          ${SSTV_DEBIAN_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
  VERBATIM)
add_custom_target(sstv_changelog ALL DEPENDS ${SSTV_DEBIAN_CHANGELOG})

# Everything that the installation takes from the build tree.
add_custom_target(sstv_installable)
cmake_language(DEFER CALL add_dependencies sstv_installable sstv sstv_sdl sstv_terminal
               driver_files sstv_man sstv_changelog)

cmake_language(DEFER CALL install TARGETS sstv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
cmake_language(DEFER CALL install TARGETS sstv_sdl sstv_terminal LIBRARY
               DESTINATION ${SSTV_MODULE_DIR})
install(FILES ${SSTV_DRIVER_FILES} DESTINATION ${SSTV_DATA_DIR})
install(FILES ${SSTV_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/sstv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/sstv.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/data/sstv.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME sstv)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${SSTV_DEBIAN_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
