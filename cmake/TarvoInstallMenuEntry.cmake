# Installs the application menu entry with the installed program's absolute
# path in Exec, worked out when installing: `cmake --install --prefix ~/.local`
# gives an entry that starts ~/.local/bin/tarvo though that is not on the
# PATH. Run by `cmake --install` (TarvoInstall.cmake sets TARVO_MENU_ENTRY_*).

if(IS_ABSOLUTE "${TARVO_MENU_ENTRY_BINDIR}")
  set(program "${TARVO_MENU_ENTRY_BINDIR}/tarvo")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${TARVO_MENU_ENTRY_BINDIR}/tarvo")
endif()
if(IS_ABSOLUTE "${TARVO_MENU_ENTRY_DATADIR}")
  set(applications "${TARVO_MENU_ENTRY_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${TARVO_MENU_ENTRY_DATADIR}/applications")
endif()
cmake_path(NORMAL_PATH program)

# Exec's quoting: a path of plain characters as it is; any other inside
# double quotes, with a backslash before " ` $ and \ and % doubled, then the
# key file's own escape for the backslashes.
if(program MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The menu entry cannot name a program whose path holds a line break or tab: ${program}")
elseif(program MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
  set(exec "${program}")
else()
  set(exec "${program}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
endif()

file(READ "${TARVO_MENU_ENTRY_TEMPLATE}" entry)
string(REPLACE "@TARVO_EXEC@" "${exec}" entry "${entry}")
file(WRITE "${TARVO_MENU_ENTRY_STAGE}/tarvo.desktop" "${entry}")
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${TARVO_MENU_ENTRY_STAGE}/tarvo.desktop")
