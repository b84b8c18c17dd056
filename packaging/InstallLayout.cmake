# Where `cmake --install` puts each file (the GNU layout: bin/, lib/, share/), and
# how the installed programs find their private library and data files relative to
# their own folder, so an installed tree works wherever it is unpacked.
#
#   bin/tarnlook, bin/tarnlook-cli, bin/tarnlook-print, bin/hivelode
#   lib/tarnlook/libhivelode.so               private: only our programs load it
#   share/tarnlook/                           data files and documents (the program folder)
include(GNUInstallDirs)

set(TARNLOOK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tarnlook)
set(TARNLOOK_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/tarnlook)

file(RELATIVE_PATH TARNLOOK_INSTALLED_DATA_FOLDER
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tarnlook)
file(RELATIVE_PATH _tarnlook_bin_to_lib
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/tarnlook)
set(TARNLOOK_PROGRAM_RPATH "$ORIGIN/${_tarnlook_bin_to_lib}")

# tarnlook_install_program(TARGET): a program into bin/, finding lib/tarnlook.
function(tarnlook_install_program target)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${TARNLOOK_PROGRAM_RPATH}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# tarnlook_install_library(TARGET): a shared library into lib/tarnlook, finding its
# neighbours there.
function(tarnlook_install_library target)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${TARNLOOK_INSTALL_LIBDIR})
endfunction()

# tarnlook_install_data(FILE...): shipped files into the program folder.
function(tarnlook_install_data)
    install(FILES ${ARGN} DESTINATION ${TARNLOOK_INSTALL_DATADIR})
endfunction()
