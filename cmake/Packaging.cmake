# The Debian package, built by CPack from the install rules: `make package`,
# or `cpack -G DEB` in the build folder. Its library dependencies are read from
# the installed binaries by dpkg-shlibdeps.
set(VELMO_PACKAGE_MAINTAINER "The Velmo developers <maintainers@velmo.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the AI and level scripts of game levels")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmo Script Editor opens a level's map, collects the names of its triggers
and AI characters, and helps write the AI script (.ai) and the level script
(.script) beside it: the two side by side, syntax colouring, completion lists
for weapons, triggers and characters, and a wizard that writes a skeleton AI
script for a map. velmo-check checks the pairs on the command line, and the
language server velmo-lsp shows its problems in other editors.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugin at run time, where dpkg-shlibdeps cannot
# see it; without the plugin the program cannot open a window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
