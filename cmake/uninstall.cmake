# Undoes an install: removes every file the install manifest lists, then the
# folders that the install created (as recorded in install_dirs.txt) once they
# are empty, deepest first. Folders that were there before are never touched.
#
#   cmake -DMANIFEST=build/install_manifest.txt [-DDIRS=build/install_dirs.txt] \
#         -P cmake/uninstall.cmake
#
# Both files name the paths without DESTDIR (as the manifest of CMake does):
# run with the DESTDIR of the install in the environment, if it had one.
if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "uninstall: no install manifest '${MANIFEST}' (nothing was installed "
                        "from this build)")
endif()

set(destdir "$ENV{DESTDIR}")
file(STRINGS "${MANIFEST}" files)
set(failed)
foreach(name IN LISTS files)
    if(name STREQUAL "")
        continue()
    endif()
    set(file "${destdir}${name}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
        if(IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}")
            message(STATUS "Keeping the folder ${file}")
            continue()
        endif()
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
        if(IS_SYMLINK "${file}" OR EXISTS "${file}")
            list(APPEND failed "${file}")
        endif()
    else()
        message(STATUS "Not there: ${file}")
    endif()
endforeach()

# The created folders, deepest (longest path) first: a parent comes after its
# children, so a tree of empty folders goes as a whole.
if(DIRS AND EXISTS "${DIRS}")
    file(STRINGS "${DIRS}" dirs)
    list(FILTER dirs INCLUDE REGEX ".")
    set(keyed)
    foreach(dir IN LISTS dirs)
        string(LENGTH "${dir}" length)
        math(EXPR key "100000 + ${length}")
        list(APPEND keyed "${key}|${dir}")
    endforeach()
    list(SORT keyed COMPARE NATURAL ORDER DESCENDING)
    set(left)
    foreach(entry IN LISTS keyed)
        string(REGEX REPLACE "^[0-9]+\\|" "" name "${entry}")
        set(dir "${destdir}${name}")
        if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
            file(GLOB content LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
            if(content)
                list(APPEND left "${name}")
            else()
                message(STATUS "Removing the empty folder ${dir}")
                file(REMOVE_RECURSE "${dir}")
            endif()
        endif()
    endforeach()
    # What is still there (not empty) stays recorded for a later uninstall.
    list(JOIN left "\n" text)
    if(left)
        file(WRITE "${DIRS}" "${text}\n")
    else()
        file(REMOVE "${DIRS}")
    endif()
endif()

if(failed)
    list(JOIN failed "\n  " text)
    message(FATAL_ERROR "uninstall: could not remove\n  ${text}")
endif()
