# What a distribution package carries beyond the program: the manual page,
# the AppStream data, the copyright file and the changelog (installed by
# `cmake --install` as well), and the settings of the Debian package that
# scripts/package.sh makes with CPack.
set(KD_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(FILES ${KD_PACKAGING_DIR}/org.kelpdock.Kelpdock.metainfo.xml DESTINATION share/metainfo)
install(FILES ${KD_PACKAGING_DIR}/copyright DESTINATION share/doc/kelpdock)

# Compressed when installed, without a name or a time in the gzip header, so
# that two builds of the same sources give the same bytes.
install(CODE "
  foreach(kd_pair \"kelpdock.1;share/man/man1\" \"changelog;share/doc/kelpdock\")
    list(GET kd_pair 0 kd_name)
    list(GET kd_pair 1 kd_dir)
    set(kd_gz \"${CMAKE_BINARY_DIR}/packaging/\${kd_name}.gz\")
    file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/packaging\")
    execute_process(COMMAND gzip -9n -c \"${KD_PACKAGING_DIR}/\${kd_name}\" OUTPUT_FILE \"\${kd_gz}\"
                    RESULT_VARIABLE kd_result)
    if(NOT kd_result EQUAL 0)
      message(FATAL_ERROR \"gzip failed on \${kd_name}\")
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${kd_dir}\" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES \"\${kd_gz}\")
  endforeach()
")

# The Debian package. CPack runs the same install rules as `cmake --install`
# (into a staging root with DESTDIR, so that the desktop entry names
# /usr/bin/kelpdock), strips the program and lets dpkg-shlibdeps find the
# libraries it needs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelpdock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelpdock developers")
set(CPACK_PACKAGE_CONTACT "The Kelpdock developers <developers@kelpdock.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "floating toolbar of program buttons with a connection timer")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelpdock is a small floating toolbar with one button per program, document
or help file. Programs are added with an Open dialog or by dropping files and
desktop entries on the toolbar; entries can be changed, removed and
reordered, and a program that has moved is searched for on the drives.
Beside the toolbar a narrow timer bar watches a modem port, counts the time
on line while another program holds the port, and shows the free system
resources.")
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its X11 platform plugin at run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Scalable theme icons, Windows programs, checks of desktop entries, and the
# faces the classic fonts are drawn with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6, wine, desktop-file-utils, fonts-liberation2")
include(CPack)
