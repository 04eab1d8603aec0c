# The Debian package of the program (cpack -G DEB in the build folder, see README "Installing"):
# the component "program" alone, installed below /usr; the users' data is never in it, so
# removing the package leaves every user's data folder as it was. The dependencies are read from
# the libraries the program links (dpkg-shlibdeps).
set(LANSHI_PACKAGE_MAINTAINER "澜石软件 <support@lanshi-soft.cn>" CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanshi-receipt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${LANSHI_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "receipt book for small businesses (澜石票据助手)")
set(CPACK_PACKAGE_DESCRIPTION "澜石票据助手 issues, stores, prints and analyses payment receipts (收据)
for a small business: receipt entry with the total in Chinese financial
capitals, a template designer for pre-printed forms, statistics with
Excel, Word and HTML exports, and automatic backups. Each user's data is
kept in ~/.local/share/lanshi-receipt/Data.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};program;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The SQLite driver is a plugin Qt loads at run time: no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
# A book shared by several counters on a PostgreSQL server: Qt's driver for it, and pg_dump and
# pg_restore for its backups.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql, postgresql-client")
include(CPack)
