# `cmake --install` (prefix /usr/local by default): the program and the files
# it finds beside itself (the icon library and the help) in
# <prefix>/lib/kelpdock, a link <prefix>/bin/kelpdock to it, and a desktop
# entry and icons so that the desktop's menu offers it. The program's
# directory is then not writable for its users, so each keeps the settings
# in $XDG_CONFIG_HOME/kelpdock.
set(KD_INSTALL_PROGRAM_DIR lib/kelpdock)

install(TARGETS kelpdock RUNTIME DESTINATION ${KD_INSTALL_PROGRAM_DIR})
install(FILES ${KD_BIN_DIR}/KDICOLIB.DLL ${KD_BIN_DIR}/kdicolib.dll ${KD_BIN_DIR}/KELPDOK.HLP
        DESTINATION ${KD_INSTALL_PROGRAM_DIR})
# The program's icon at every size the icon theme's folders hold.
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/artwork/kelpdock${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kelpdock.png)
endforeach()

# The prefix is known only when installing (--prefix may change it), so the
# link and the desktop entry's Exec line are made then.
install(CODE [[
  set(kd_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  file(MAKE_DIRECTORY "${kd_root}/bin" "${kd_root}/share/applications")
  file(CREATE_LINK "../lib/kelpdock/kelpdock" "${kd_root}/bin/kelpdock" SYMBOLIC)
  message(STATUS "Installing: ${kd_root}/bin/kelpdock -> ../lib/kelpdock/kelpdock")
  # The program's path as one quoted argument of Exec: the quoting escapes,
  # then the string escapes of a desktop entry value; "%" starts a field code.
  set(kd_exec "${CMAKE_INSTALL_PREFIX}/bin/kelpdock")
  string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" kd_exec "${kd_exec}")
  string(REPLACE "\\" "\\\\" kd_exec "${kd_exec}")
  string(REPLACE "%" "%%" kd_exec "${kd_exec}")
  file(WRITE "${kd_root}/share/applications/kelpdock.desktop"
"[Desktop Entry]
Type=Application
Name=Kelpdock
GenericName=Application toolbar
Comment=A floating toolbar of program buttons with a connection timer
Exec=\"${kd_exec}\"
Icon=kelpdock
Terminal=false
Categories=Utility;
")
  message(STATUS "Installing: ${kd_root}/share/applications/kelpdock.desktop")
]])
