// The drawing thread's one-time colour set-up (see colour_setup.h).
//
// The surfaces' palette indexes all refer to the display palette, which is
// fixed from here on: the colour tables, the brightness table and every
// picture drawn depend on it.
#include "render/colour_setup.h"

#include "earthmap/colour_tables.h"
#include "model/display_settings.h"
#include "platform/palette.h"

void SetUpColours(DrawState &ds) {
    const DisplayPalette &palette = FixDisplayPalette();
    // TERROVACOL's result is written to the diagnostic output when non-zero;
    // the drawing goes on with the tables as built.
    ColourSetUp(PaletteColours(palette), colourSetup, displaySettings.DIAG != 0,
                displaySettings.TEST != 0);
    ds.coloursSetUp = true;
}
