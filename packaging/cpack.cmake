# The Debian package: its dependencies come from dpkg-shlibdeps; the fonts that draw the
# sample's Chinese, Japanese and emoji texts and the window's Tahoma-metric face are
# recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora-zelt-parser)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora ZELT Parser developers")
set(CPACK_PACKAGE_CONTACT ${ZELT_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of Velmora string tables into text")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Reads the string tables of the game Velmora (.ZELT language files), names each\n"
    "entry's label hash through a list of known label names, shows the entries in a\n"
    "window and writes the whole table as a text export. The command zelt2txt does\n"
    "the same without a window; zelt exports translator formats (PO, CSV, JSON),\n"
    "packs translations back, and checks, compares and searches tables. Made for\n"
    "translators and modders.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZELT_WEB_ADDRESS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji, fonts-wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories in the package as Debian has them, whatever the builder's umask.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/directory_modes.cmake)
include(CPack)
