# `cpack -G DEB` (or the `package` target) turns the install rules into a Debian package.
# The libraries the program links come from dpkg-shlibdeps; what it loads or starts at run time
# is named here: Qt's platform plugins to open a window at all, Qt's SQLite driver for the
# library index, Qt's image plug-ins for the maps' command map pictures (TGA), xdg-utils for
# opening folders and notes, Liberation Sans (the font the
# window's fixed layout is measured in: the wider DejaVu Sans that a bare system falls back to
# cuts the options' captions short), Qt's translations of its own dialogs' texts, and Wine,
# which only the Windows game needs: players of the Linux game would get a gigabyte they never
# use if it were recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME krellix)
set(CPACK_PACKAGE_CONTACT "Krellix developers <krellix@users.noreply.github.com>")
# The long description, under the project's description as the short one, in lines of at most
# 80 characters as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Krellix shows the demos under the ETpro mod's demo folder as a tree of
folders and demos, lets you rename, duplicate, delete and annotate them, and
starts the game on the chosen demo with a few viewing options.
.
The Windows game runs through Wine, which is only suggested: the Linux game
needs none of it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps that section for packages whose programs lie in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, qt6-image-formats-plugins, xdg-utils, fonts-liberation2 | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_STRIP_FILES ON)
include(CPack)
