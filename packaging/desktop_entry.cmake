# Run by the installation: writes the menu entry with the installed window's full path in Exec.
# A bare name would be looked up on the desktop session's PATH, which often lacks the prefix's
# bin/ (~/.local/bin before the next login, any other prefix always): GIO then hides the entry,
# or it starts another installed copy of the window.
#   ZELT_DESKTOP_TEMPLATE  the entry with @ZELT_DESKTOP_EXEC@ for the program
#   ZELT_DESKTOP_OUTPUT    where the entry is written, for install(FILES) to take it from
#   ZELT_WINDOW_PROGRAM    the window's path, under the prefix unless absolute
set(program "${ZELT_WINDOW_PROGRAM}")
if(NOT IS_ABSOLUTE "${program}")
  set(program "${CMAKE_INSTALL_PREFIX}/${program}")
endif()
# A relative prefix installs below the current directory; the menu starts the entry elsewhere.
if(NOT IS_ABSOLUTE "${program}")
  get_filename_component(program "${program}" ABSOLUTE)
endif()
# Exec's own quoting: a path with a reserved character goes in double quotes, inside which
# '"', '`', '$' and '\' take a backslash; a desktop file's string then doubles every backslash
# and writes a tab, a line break or a carriage return as its escape (no control character may
# stand in it), and a field code's '%' is written twice.
if(program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "\\" "\\\\" program "${program}")
string(REPLACE "\t" "\\t" program "${program}")
string(REPLACE "\n" "\\n" program "${program}")
string(REPLACE "\r" "\\r" program "${program}")
string(REPLACE "%" "%%" ZELT_DESKTOP_EXEC "${program}")
configure_file("${ZELT_DESKTOP_TEMPLATE}" "${ZELT_DESKTOP_OUTPUT}" @ONLY)
