# Installs the menu entry with the program named by its full path, as it is
# installed: Debian keeps games in /usr/games, which not every PATH holds
# (root's has none), so a bare "hideout" would not start from the menu.
# Run by `cmake --install` (install(SCRIPT)), so the prefix is the one given
# there; HIDEOUT_DESKTOP_SOURCE and HIDEOUT_DESKTOP_BINDIR come from the build.
if(IS_ABSOLUTE "${HIDEOUT_DESKTOP_BINDIR}")
  set(program "${HIDEOUT_DESKTOP_BINDIR}/hideout")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${HIDEOUT_DESKTOP_BINDIR}/hideout")
endif()
# The Exec key's quoting: the path in double quotes, with '"', '`', '$' and
# '\' escaped by a backslash inside them (and that backslash doubled, as every
# backslash of a desktop file's string), and '%' doubled.
string(REPLACE "\\" "\\\\\\\\" quoted "${program}")
string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
string(REPLACE "`" "\\\\`" quoted "${quoted}")
string(REPLACE "$" "\\\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
file(READ "${HIDEOUT_DESKTOP_SOURCE}" entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=\"${quoted}\"" entry "${entry}")
get_filename_component(name "${HIDEOUT_DESKTOP_SOURCE}" NAME)
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${HIDEOUT_DESKTOP_DATADIR}/applications")
file(MAKE_DIRECTORY "${target}")
message(STATUS "Installing: ${target}/${name}")
file(WRITE "${target}/${name}" "${entry}")
