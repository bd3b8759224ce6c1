# Run by `cmake --install` before any file is installed (see install.cmake):
# records in `terrova_record` the folders of `terrova_dirs` (relative to the
# install prefix, or absolute), and their parents, that do not exist yet, so
# that uninstall.cmake removes only folders the install made. The paths are
# written without DESTDIR, as CMake's install manifest names the files.
# Folders recorded by an earlier install that still exist stay recorded.
set(destdir "$ENV{DESTDIR}")
set(created)
if(EXISTS "${terrova_record}")
    file(STRINGS "${terrova_record}" recorded)
    foreach(dir IN LISTS recorded)
        if(NOT dir STREQUAL "" AND IS_DIRECTORY "${destdir}${dir}")
            list(APPEND created "${dir}")
        endif()
    endforeach()
endif()
foreach(rel IN LISTS terrova_dirs)
    if(IS_ABSOLUTE "${rel}")
        set(dir "${rel}")
    else()
        set(dir "${CMAKE_INSTALL_PREFIX}/${rel}")
    endif()
    while(NOT IS_DIRECTORY "${destdir}${dir}")
        list(APPEND created "${dir}")
        get_filename_component(parent "${dir}" DIRECTORY)
        if(parent STREQUAL dir OR parent STREQUAL "" OR parent STREQUAL "/")
            break()
        endif()
        set(dir "${parent}")
    endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
list(JOIN created "\n" text)
file(WRITE "${terrova_record}" "${text}\n")
