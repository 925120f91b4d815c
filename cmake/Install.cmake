# The program's helpers (the help viewer "lis" and its document "velcor.dok") and its usual
# parameters ("param.dat"), where the program and the viewer look for them, in the build tree and
# in an installed tree alike:
#   <dir of trasfo>/../libexec/trasfo/lis   or   <dir of trasfo>/libexec/trasfo/lis
#   <dir of trasfo>/../share/trasfo/param.dat   or   <dir of trasfo>/share/trasfo/param.dat
#   <dir of lis>/../../share/trasfo/velcor.dok
# The installed layout is fixed relative to bin/ for that reason, whatever the GNUInstallDirs
# settings say.

set(trasfo_helper_dir libexec/trasfo)
set(trasfo_data_dir share/trasfo)

set(trasfo_viewer_source ${PROJECT_SOURCE_DIR}/share/lis)
set(trasfo_help_source ${PROJECT_SOURCE_DIR}/share/velcor.dok)
set(trasfo_viewer_built ${PROJECT_BINARY_DIR}/${trasfo_helper_dir}/lis)
set(trasfo_help_built ${PROJECT_BINARY_DIR}/${trasfo_data_dir}/velcor.dok)
set(trasfo_parameters_source ${PROJECT_SOURCE_DIR}/share/param.dat)
set(trasfo_parameters_built ${PROJECT_BINARY_DIR}/${trasfo_data_dir}/param.dat)

# Copied again whenever the sources change; the viewer keeps its executable mode.
add_custom_command(
    OUTPUT ${trasfo_viewer_built}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${trasfo_helper_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${trasfo_viewer_source} ${trasfo_viewer_built}
    COMMAND chmod 755 ${trasfo_viewer_built}
    DEPENDS ${trasfo_viewer_source}
    COMMENT "Copying the help viewer lis"
    VERBATIM)
add_custom_command(
    OUTPUT ${trasfo_help_built}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${trasfo_data_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${trasfo_help_source} ${trasfo_help_built}
    DEPENDS ${trasfo_help_source}
    COMMENT "Copying the help document velcor.dok"
    VERBATIM)
add_custom_command(
    OUTPUT ${trasfo_parameters_built}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${trasfo_data_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${trasfo_parameters_source} ${trasfo_parameters_built}
    DEPENDS ${trasfo_parameters_source}
    COMMENT "Copying the usual parameters param.dat"
    VERBATIM)
add_custom_target(trasfo_helpers ALL
    DEPENDS ${trasfo_viewer_built} ${trasfo_help_built} ${trasfo_parameters_built})
if(TARGET trasfo)
    add_dependencies(trasfo trasfo_helpers)
endif()

# The manual pages, English and Italian, with the version filled in and the table of terminals
# made from the guide in the same language, compressed at build time.
set(trasfo_manual_pages)
set(trasfo_terminals_table ${PROJECT_SOURCE_DIR}/share/man/terminals_table.sh)
foreach(guide IN ITEMS README.md LEGGIMI.md)
    set(language_dir "")
    if(guide STREQUAL "LEGGIMI.md")
        set(language_dir "it/")
    endif()
    set(page ${PROJECT_BINARY_DIR}/share/man/${language_dir}man1/trasfo.1)
    configure_file(${PROJECT_SOURCE_DIR}/share/man/${language_dir}trasfo.1 ${page}.in @ONLY)
    add_custom_command(
        OUTPUT ${page}
        COMMAND sh ${trasfo_terminals_table} ${PROJECT_SOURCE_DIR}/${guide} ${page}.in ${page}
        DEPENDS ${page}.in ${PROJECT_SOURCE_DIR}/${guide} ${trasfo_terminals_table}
        COMMENT "The table of terminals of ${language_dir}man1/trasfo.1 from ${guide}"
        VERBATIM)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND sh -c "gzip -9n <\"$1\" >\"$1.gz\"" sh ${page}
        DEPENDS ${page}
        COMMENT "Compressing the manual page ${language_dir}man1/trasfo.1"
        VERBATIM)
    list(APPEND trasfo_manual_pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${language_dir}man1)
endforeach()
add_custom_target(trasfo_manual ALL DEPENDS ${trasfo_manual_pages})

# bin/trasfo is installed with its target.
install(PROGRAMS ${trasfo_viewer_source} DESTINATION ${trasfo_helper_dir})
install(FILES ${trasfo_help_source} ${trasfo_parameters_source} DESTINATION ${trasfo_data_dir})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LEGGIMI.md
        DESTINATION share/doc/trasfo)
# The licence in the machine-readable form Debian reads, under the name it looks for.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/trasfo)

# A Debian package: scripts/package.sh, or cpack -G DEB in a build directory (configured with
# -DCMAKE_BUILD_TYPE=Release for an optimised, stripped program).
set(TRASFO_PACKAGE_MAINTAINER "The trasfo authors <authors@trasfo.invalid>"
    CACHE STRING "The Maintainer field of the Debian package and its changelog")
set(TRASFO_PACKAGE_RELEASE 1 CACHE STRING "The Debian revision of the package")
set(TRASFO_DEBIAN_VERSION ${PROJECT_VERSION}-${TRASFO_PACKAGE_RELEASE})

# The Debian changelog of this revision, only in the package: a plain install has no use for it.
set(trasfo_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${trasfo_changelog} @ONLY)
add_custom_command(
    OUTPUT ${trasfo_changelog}.gz
    COMMAND sh -c "gzip -9n <\"$1\" >\"$1.gz\"" sh ${trasfo_changelog}
    DEPENDS ${trasfo_changelog}
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
add_custom_target(trasfo_changelog ALL DEPENDS ${trasfo_changelog}.gz)
install(FILES ${trasfo_changelog}.gz DESTINATION share/doc/trasfo COMPONENT debian
        EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides RENAME trasfo
        DESTINATION share/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trasfo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TRASFO_PACKAGE_RELEASE})
set(CPACK_PACKAGE_CONTACT ${TRASFO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TRASFO_PACKAGE_MAINTAINER})
# One package holding what a plain install installs and the changelog.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};trasfo;ALL;/" "${PROJECT_BINARY_DIR};trasfo;debian;/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "calculator for the mains transformers of old valve radio sets")
set(CPACK_PACKAGE_DESCRIPTION
    "An interactive terminal program, in Italian, that designs small mains power
transformers for old valve radio sets: from the primary voltage, the flux
density of the laminations and up to five secondary windings it works out the
power, the net core section, the turns per volt, the turns and the wire of
every winding and the window area the winding takes. Designs are saved to text
files and a printable report can be written.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The viewer pages the help with less when the user has no $PAGER of their own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS less)
# dpkg-shlibdeps, where there is one, names every library package the built program links
# (libncursesw6, libtinfo6, libc6, libstdc++6 ...) with its lowest version. libasound2 it
# cannot see: the program loads it when the first tone plays, so it is named here.
find_program(TRASFO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TRASFO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libncursesw6, libtinfo6, libasound2")
endif()
include(CPack)
