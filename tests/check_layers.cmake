# Checks that every source of a layer includes headers of its own layer and of
# the layers below it only, so that no library reads a layer above it.
#
# Run as: cmake -DSOURCE_DIR=<repo> -P check_layers.cmake
# The layer order is read from src/CMakeLists.txt (TERROVA_LAYERS), the one
# place it is written down.
file(READ "${SOURCE_DIR}/src/CMakeLists.txt" lists)
string(REGEX MATCH "set\\(TERROVA_LAYERS ([a-z_ ]+)\\)" found "${lists}")
if(NOT found)
    message(FATAL_ERROR "TERROVA_LAYERS not found in src/CMakeLists.txt")
endif()
string(REPLACE " " ";" layers "${CMAKE_MATCH_1}")

set(faults 0)
set(index 0)
foreach(layer IN LISTS layers)
    file(GLOB sources "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^#include \"[a-z_]+/")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "^#include \"([a-z_]+)/" _ "${line}")
            list(FIND layers "${CMAKE_MATCH_1}" included)
            if(included EQUAL -1 OR included GREATER index)
                file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
                message(SEND_ERROR "${name}: layer '${layer}' includes '${line}' from above it")
                math(EXPR faults "${faults} + 1")
            endif()
        endforeach()
    endforeach()
    math(EXPR index "${index} + 1")
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} includes point up the layers")
endif()
