# Records the programs' folder (where tarnlook is) as InstallPath under HKEY_LOCAL_MACHINE "Software\Tarnlook",
# where the browser handler looks for it. A staged install (DESTDIR, as packages are
# built) leaves this to the package's own install step; a user who may not write the
# machine's registry gets a warning, and the handler then uses its built-in folder.
set(folder "${CMAKE_INSTALL_PREFIX}/${TARNPANE_PROGRAM_DIR}")
if(NOT TARNPANE_WRITE_INSTALLPATH)
    return()
endif()
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    message(STATUS "Staged install: InstallPath is left to the package's install step")
    return()
endif()
execute_process(COMMAND "${TARNPANE_HIVELODE_TOOL}" create HKLM "Software\\Tarnlook"
                RESULT_VARIABLE created ERROR_VARIABLE createError)
execute_process(COMMAND "${TARNPANE_HIVELODE_TOOL}" set HKLM "Software\\Tarnlook" InstallPath "${folder}" --type REG_SZ
                RESULT_VARIABLE written ERROR_VARIABLE writeError)
if(created EQUAL 0 AND written EQUAL 0)
    message(STATUS "InstallPath: ${folder}")
else()
    message(WARNING "Could not write InstallPath under HKEY_LOCAL_MACHINE\\Software\\Tarnlook "
                    "(${createError}${writeError}); the browser handler will use ${folder} "
                    "only if that is the folder it was built for.")
endif()
