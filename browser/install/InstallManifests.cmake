# Writes the native-messaging host manifests for the prefix being installed to: kept
# under the data folder, and where the browsers look for every user when
# TARNPANE_SYSTEM_MANIFESTS says so. The variables come from the install code before it.
set(TARNPANE_HOST_PATH "${CMAKE_INSTALL_PREFIX}/${TARNPANE_HOST_DIR}/tarnpane-host")
set(generated "${TARNPANE_BINARY_DIR}/installed-manifests")
configure_file("${TARNPANE_SOURCE_DIR}/manifests/chromium.json.in" "${generated}/chromium/${TARNPANE_HOST_NAME}.json" @ONLY)
configure_file("${TARNPANE_SOURCE_DIR}/manifests/firefox.json.in" "${generated}/firefox/${TARNPANE_HOST_NAME}.json" @ONLY)

file(INSTALL "${generated}/chromium" "${generated}/firefox"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${TARNPANE_MANIFEST_DIR}")
set(system "${TARNPANE_SYSTEM_MANIFESTS}")
if(system STREQUAL "AUTO")
    # A package or a system-wide install; a prefix of one's own stays out of /etc.
    set(system OFF)
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(system ON)
    endif()
endif()
if(system)
    foreach(folder /etc/chromium/native-messaging-hosts /etc/opt/chrome/native-messaging-hosts)
        file(INSTALL "${generated}/chromium/${TARNPANE_HOST_NAME}.json" DESTINATION "${folder}")
    endforeach()
    # Firefox reads /usr/lib/mozilla (and /usr/lib64/mozilla) only.
    file(INSTALL "${generated}/firefox/${TARNPANE_HOST_NAME}.json"
         DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/mozilla/native-messaging-hosts")
endif()
