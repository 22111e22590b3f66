# Run by BUILD/uninstall.cmake, which sets the files an installation puts under its prefix:
#   cmake -DCMAKE_INSTALL_PREFIX=PREFIX -P BUILD/uninstall.cmake    (DESTDIR as for the install)
# Removes those files, then the programs' own folders once empty: a user's Projects/ and Parsed/
# in ~/.local/share/velmora-zelt-parser are not the installation's and stay. The MIME and desktop
# caches that README has a user build for the prefix are built again without the type.
#   ZELT_INSTALLED_FILES  the installed files, relative to the prefix or absolute
#   ZELT_OWN_FOLDERS      the folders that hold only the programs' files
#   ZELT_DATA_DIR         the data directory (share), where the caches lie
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
  message(FATAL_ERROR "Give the prefix that was installed to as an absolute path: "
                      "cmake -DCMAKE_INSTALL_PREFIX=PREFIX -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
function(zelt_installed_path relative out)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "$ENV{DESTDIR}${relative}" PARENT_SCOPE)
  else()
    set(${out} "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

foreach(file IN LISTS ZELT_INSTALLED_FILES)
  zelt_installed_path("${file}" path)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()
foreach(folder IN LISTS ZELT_OWN_FOLDERS)
  zelt_installed_path("${folder}" path)
  file(GLOB entries LIST_DIRECTORIES true "${path}/*" "${path}/.*")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}" AND NOT entries)
    message(STATUS "Removing: ${path}/")
    file(REMOVE_RECURSE "${path}")
  endif()
endforeach()

# A cache is built again only where one was built: a staged tree or a prefix without one keeps
# none.
function(zelt_rebuild_cache folder name tool)
  zelt_installed_path("${ZELT_DATA_DIR}/${folder}" path)
  if(NOT EXISTS "${path}/${name}")
    return()
  endif()
  find_program(program ${tool} NO_CACHE)
  if(program)
    execute_process(COMMAND "${program}" "${path}" COMMAND_ERROR_IS_FATAL ANY)
  else()
    message(WARNING "${tool} not found: ${path}/${name} still names the programs")
  endif()
endfunction()
zelt_rebuild_cache(mime mime.cache update-mime-database)
zelt_rebuild_cache(applications mimeinfo.cache update-desktop-database)
