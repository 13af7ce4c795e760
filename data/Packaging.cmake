# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later

# `make package`: a Debian package built by CPack. The libraries the program links (Qt 6, libcurl,
# ICU, xcb) come into Depends through dpkg-shlibdeps; the service's interpreter, its server
# library, Apertium and the language pairs the service offers come from
# tools/service-packages.txt, and the X11 platform plugin of Qt, which no library links, is named.
file(STRINGS ${PROJECT_SOURCE_DIR}/tools/service-packages.txt lexorant_service_lines)
set(lexorant_service_depends "")
foreach(line IN LISTS lexorant_service_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line MATCHES "^(python3|python3-tornado|apertium|apertium-.*)$")
        list(APPEND lexorant_service_depends "${line}")
    endif()
endforeach()
list(JOIN lexorant_service_depends ", " lexorant_service_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexorant)
set(CPACK_PACKAGE_VENDOR Tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop text translator for 52 languages, offline")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Lexorant translates texts between 52 languages in a window with two panes, from the\n"
    "command line (lexorant --translate) and from a global hotkey. It translates offline\n"
    "through Apertium's rule-based engine behind a small local service of its own.")
set(CPACK_PACKAGE_CONTACT "Tavrel <lexorant@tavrel.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LEXORANT_WEBSITE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ${lexorant_service_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
