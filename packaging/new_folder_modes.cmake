# Run by the installation at its start (ZELT_FOLDER_STEP "note") and at its end ("open"). CMake
# makes the folders it installs into through mkdir, which the installer's umask narrows: under
# 077, which sudo keeps from its caller, other users could reach neither the programs' data nor
# their icons and completions. The folders the installation made are given 0755 at its end;
# those that were there before keep their modes (Debian's /usr/local is 2775 root:staff).
#   ZELT_INSTALL_FOLDERS  the folders files are installed into, relative to the prefix or absolute
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(ZELT_FOLDER_STEP STREQUAL "note")
  set(ZELT_NEW_FOLDERS "")
  foreach(folder IN LISTS ZELT_INSTALL_FOLDERS)
    if(IS_ABSOLUTE "${folder}")
      set(path "$ENV{DESTDIR}${folder}")
    else()
      set(path "${prefix}/${folder}")
    endif()
    # A relative prefix or DESTDIR installs below the current directory, as the walk up must
    # see it: a relative path would end at "", which is no directory, and never stop.
    get_filename_component(path "${path}" ABSOLUTE)
    # The folder and every missing one above it, the prefix's own included.
    while(NOT IS_DIRECTORY "${path}")
      list(APPEND ZELT_NEW_FOLDERS "${path}")
      get_filename_component(path "${path}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES ZELT_NEW_FOLDERS)
  # An installation into the user's own data directory (--prefix ~/.local) makes that directory
  # and the ones above it, which are the user's private XDG base directories, not the
  # programs': they keep the mode the umask gives them, as the programs make them 0700.
  if(IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
    set(path "$ENV{XDG_DATA_HOME}")
  elseif(IS_ABSOLUTE "$ENV{HOME}")
    set(path "$ENV{HOME}/.local/share")
  else()
    set(path "")
  endif()
  # Staged (DESTDIR) installations go to no one's home.
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    set(path "")
  endif()
  # Named as the folders noted are, however HOME or XDG_DATA_HOME spells it: a slash at the end,
  # a doubled one or a '.' would match none of them and leave the directory to be opened.
  string(REGEX REPLACE "/+" "/" path "${path}")
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "/+$" "" path "${path}")
  while(path MATCHES "/[^/]")
    list(REMOVE_ITEM ZELT_NEW_FOLDERS "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
elseif(ZELT_FOLDER_STEP STREQUAL "open")
  foreach(path IN LISTS ZELT_NEW_FOLDERS)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endif()
