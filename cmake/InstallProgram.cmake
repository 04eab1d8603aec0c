# Install-time steps of `cmake --install`: the Data/ folder beside the installed program, the
# launcher in bin/ and the desktop entry. A user's database, settings and templates already in
# the installed Data/ are kept: only missing files are added (StageData.cmake).
# Expects LANSHI_APPDIR, LANSHI_BINDIR, LANSHI_DATADIR (relative to the prefix), LANSHI_DATA_SRC,
# LANSHI_MKDB and LANSHI_DESKTOP_IN.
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

file(MAKE_DIRECTORY "${prefix}/${LANSHI_BINDIR}")
file(RELATIVE_PATH target "${prefix}/${LANSHI_BINDIR}" "${appdir}/lanshi-receipt")
file(CREATE_LINK "${target}" "${prefix}/${LANSHI_BINDIR}/lanshi-receipt" SYMBOLIC)
message(STATUS "Installing: ${prefix}/${LANSHI_BINDIR}/lanshi-receipt -> ${target}")

# The desktop entry names the program by its full path: bin/ need not be on the desktop's PATH.
set(LANSHI_EXEC "${CMAKE_INSTALL_PREFIX}/${LANSHI_APPDIR}/lanshi-receipt")
configure_file("${LANSHI_DESKTOP_IN}" "${prefix}/${LANSHI_DATADIR}/applications/lanshi-receipt.desktop" @ONLY)
message(STATUS "Installing: ${prefix}/${LANSHI_DATADIR}/applications/lanshi-receipt.desktop")
