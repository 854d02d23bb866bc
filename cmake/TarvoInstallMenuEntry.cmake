# Installs the application menu entry with the installed program's absolute
# path in Exec, worked out when installing: `cmake --install --prefix ~/.local`
# gives an entry that starts ~/.local/bin/tarvo though that is not on the
# PATH. Run by `cmake --install` (TarvoInstall.cmake sets TARVO_MENU_ENTRY_*).
# The names it sets start with tarvo_menu_: cmake_install.cmake checks
# components with if(... STREQUAL "program") under the old CMP0054, which
# reads a variable of that name, so one called "program" would skip the
# program component's later files.

if(IS_ABSOLUTE "${TARVO_MENU_ENTRY_BINDIR}")
  set(tarvo_menu_program "${TARVO_MENU_ENTRY_BINDIR}/tarvo")
else()
  set(tarvo_menu_program "${CMAKE_INSTALL_PREFIX}/${TARVO_MENU_ENTRY_BINDIR}/tarvo")
endif()
if(IS_ABSOLUTE "${TARVO_MENU_ENTRY_DATADIR}")
  set(tarvo_menu_applications "${TARVO_MENU_ENTRY_DATADIR}/applications")
else()
  set(tarvo_menu_applications "${CMAKE_INSTALL_PREFIX}/${TARVO_MENU_ENTRY_DATADIR}/applications")
endif()
cmake_path(NORMAL_PATH tarvo_menu_program)

# Exec's quoting: a path of plain characters as it is; any other inside
# double quotes, with a backslash before " ` $ and \ and % doubled, then the
# key file's own escape for the backslashes.
if(tarvo_menu_program MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The menu entry cannot name a program whose path holds a line break or tab: ${tarvo_menu_program}")
elseif(tarvo_menu_program MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
  set(tarvo_menu_exec "${tarvo_menu_program}")
else()
  set(tarvo_menu_exec "${tarvo_menu_program}")
  string(REPLACE "\\" "\\\\" tarvo_menu_exec "${tarvo_menu_exec}")
  string(REPLACE "\"" "\\\"" tarvo_menu_exec "${tarvo_menu_exec}")
  string(REPLACE "`" "\\`" tarvo_menu_exec "${tarvo_menu_exec}")
  string(REPLACE "$" "\\$" tarvo_menu_exec "${tarvo_menu_exec}")
  string(REPLACE "%" "%%" tarvo_menu_exec "${tarvo_menu_exec}")
  string(REPLACE "\\" "\\\\" tarvo_menu_exec "\"${tarvo_menu_exec}\"")
endif()

file(READ "${TARVO_MENU_ENTRY_TEMPLATE}" tarvo_menu_entry)
string(REPLACE "@TARVO_EXEC@" "${tarvo_menu_exec}" tarvo_menu_entry "${tarvo_menu_entry}")
file(WRITE "${TARVO_MENU_ENTRY_STAGE}/tarvo.desktop" "${tarvo_menu_entry}")
file(INSTALL DESTINATION "${tarvo_menu_applications}" TYPE FILE FILES "${TARVO_MENU_ENTRY_STAGE}/tarvo.desktop")
