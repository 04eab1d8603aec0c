# Install-time step of the component "homedata": the Data/ folder beside the installed program,
# for an install where the clerk may write (below the home folder). A user's database, settings
# and templates already in the installed Data/ are kept: only missing files are added
# (StageData.cmake). Expects LANSHI_APPDIR, LANSHI_DATA_SRC and LANSHI_MKDB.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(appdir "${prefix}/${LANSHI_APPDIR}")

foreach(kept Data/Data.db Data/Config.ini)
  if(EXISTS "${appdir}/${kept}")
    message(STATUS "Keeping: ${appdir}/${kept}")
  else()
    message(STATUS "Installing: ${appdir}/${kept}")
  endif()
endforeach()
set(SRC "${LANSHI_DATA_SRC}")
set(DEST "${appdir}")
set(MKDB "${LANSHI_MKDB}")
include("${CMAKE_CURRENT_LIST_DIR}/StageData.cmake")
