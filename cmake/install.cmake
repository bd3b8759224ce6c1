# What `cmake --install` puts where: the programs, the desktop entry and the
# icon of the desktop program, the manual pages and the example macros. The
# folders the install creates are recorded (install_dirs.txt beside the
# manifest) so that cmake/uninstall.cmake can take them away again when they
# are empty.
include(GNUInstallDirs)

set(terrova_docdir ${CMAKE_INSTALL_DATADIR}/doc/terrova)
set(terrova_icondir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# The desktop entry, icon and manual page of the desktop program come with it
# only: without GTK it is not built, and a menu entry would lead nowhere.
set(terrova_desktop OFF)
if(TARGET terrova)
    set(terrova_desktop ON)
endif()

# The manual pages, with the version filled in.
set(terrova_man_pages terrova-render.1 terrova-diag.1 terrova-commands.7)
if(terrova_desktop)
    list(PREPEND terrova_man_pages terrova.1)
endif()
set(terrova_man_files)
foreach(page IN LISTS terrova_man_pages)
    configure_file(${CMAKE_SOURCE_DIR}/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
    list(APPEND terrova_man_files ${CMAKE_BINARY_DIR}/man/${page})
endforeach()

# The PNG sizes of the icon, from the file names terrova-N.png.
file(GLOB terrova_icon_pngs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/icons/terrova-*.png)
set(terrova_icon_sizes)
foreach(png IN LISTS terrova_icon_pngs)
    string(REGEX MATCH "terrova-([0-9]+)\\.png$" match ${png})
    if(match)
        list(APPEND terrova_icon_sizes ${CMAKE_MATCH_1})
    endif()
endforeach()
list(SORT terrova_icon_sizes COMPARE NATURAL)

# Every folder the files go into, for the record of those the install makes.
set(terrova_install_dirs ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
                         ${CMAKE_INSTALL_MANDIR}/man7 ${terrova_docdir}/examples)
if(terrova_desktop)
    list(APPEND terrova_install_dirs ${CMAKE_INSTALL_DATADIR}/applications
         ${terrova_icondir}/scalable/apps)
    foreach(size IN LISTS terrova_icon_sizes)
        list(APPEND terrova_install_dirs ${terrova_icondir}/${size}x${size}/apps)
    endforeach()
endif()

# First of all: note which of those folders (and of their parents) do not
# exist yet.
install(CODE "set(terrova_record \"${CMAKE_BINARY_DIR}/install_dirs.txt\")
set(terrova_dirs \"${terrova_install_dirs}\")
include(\"${CMAKE_SOURCE_DIR}/cmake/record_install_dirs.cmake\")")

install(TARGETS terrova-render terrova-diag RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(terrova_desktop)
    install(TARGETS terrova RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/data/terrova.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/terrova.svg
            DESTINATION ${terrova_icondir}/scalable/apps)
    foreach(size IN LISTS terrova_icon_sizes)
        install(FILES ${CMAKE_SOURCE_DIR}/data/icons/terrova-${size}.png
                DESTINATION ${terrova_icondir}/${size}x${size}/apps RENAME terrova.png)
    endforeach()
endif()
foreach(file IN LISTS terrova_man_files)
    get_filename_component(section ${file} LAST_EXT)
    string(SUBSTRING ${section} 1 -1 section)
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
file(GLOB terrova_examples CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.trv)
install(FILES ${terrova_examples} DESTINATION ${terrova_docdir}/examples)

# `cmake --build build --target uninstall` (and `make uninstall`): removes what
# the last install wrote, by its manifest, and the folders it made, if empty.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
            -DDIRS=${CMAKE_BINARY_DIR}/install_dirs.txt -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
    COMMENT "Removing the installed files"
    VERBATIM)
