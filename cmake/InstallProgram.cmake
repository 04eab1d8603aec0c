# Install-time steps of the component "program": the new database among the shipped files, the
# launcher in bin/ and the desktop entry. The shipped files are the program's own and are
# replaced on every install; the users' data is never here.
# Expects LANSHI_APPDIR, LANSHI_BINDIR, LANSHI_DATADIR, LANSHI_SHIPPEDDIR (relative to the prefix),
# LANSHI_MKDB and LANSHI_DESKTOP_IN.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(appdir "${prefix}/${LANSHI_APPDIR}")

# The database a first start copies into a new data folder (lanshi-mkdb never writes over a file).
set(seed "${prefix}/${LANSHI_SHIPPEDDIR}/Data.db")
file(REMOVE "${seed}")
file(MAKE_DIRECTORY "${prefix}/${LANSHI_SHIPPEDDIR}")
execute_process(COMMAND "${LANSHI_MKDB}" "${seed}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Could not create ${seed}")
endif()
file(CHMOD "${seed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Installing: ${seed}")

file(MAKE_DIRECTORY "${prefix}/${LANSHI_BINDIR}")
file(RELATIVE_PATH target "${prefix}/${LANSHI_BINDIR}" "${appdir}/lanshi-receipt")
file(CREATE_LINK "${target}" "${prefix}/${LANSHI_BINDIR}/lanshi-receipt" SYMBOLIC)
message(STATUS "Installing: ${prefix}/${LANSHI_BINDIR}/lanshi-receipt -> ${target}")

# The desktop entry names the program by its full path: bin/ need not be on the desktop's PATH.
set(LANSHI_EXEC "${CMAKE_INSTALL_PREFIX}/${LANSHI_APPDIR}/lanshi-receipt")
configure_file("${LANSHI_DESKTOP_IN}" "${prefix}/${LANSHI_DATADIR}/applications/lanshi-receipt.desktop" @ONLY)
message(STATUS "Installing: ${prefix}/${LANSHI_DATADIR}/applications/lanshi-receipt.desktop")
