// The built-in world map, unpacked once per process (see built_in_world.h).
#include "support/built_in_world.h"

#include <cstdio>
#include <cstdlib>

const WorldBitmap &BuiltInWorld() {
    static const WorldBitmap world = [] {
        WorldBitmap unpacked;
        const int rc = UNPACKMAP(unpacked);
        if (rc != UNPACK_DONE) {
            std::fprintf(stderr, "the built-in world map does not unpack: %d\n", rc);
            std::abort();
        }
        return unpacked;
    }();
    return world;
}
