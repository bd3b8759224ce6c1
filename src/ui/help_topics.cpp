// The help topics' titles and texts (see help_topics.h).
#include "ui/help_topics.h"

#include <cstdio>

#include "platform/version.h"
#include "platform/window_system.h"

namespace {

// One help topic. HelpTopic scans kHelp in order and takes the first row whose id matches, so a
// repeated id would leave the later row unreachable.
struct HelpRow {
    int32_t id;
    const char *title; // nullptr: formed (the About topic)
    const char *text;
};

constexpr const char *kProgramName = "Terrova";
// Comes from the version header's macro and goes into the About title, which is formed when
// HelpTopic is called.
constexpr const char *kProgramVersion = TERROVA_VERSION;

// In the texts, "  \n" ends a line and "  \n  \n" leaves a blank line in the message box. Topic
// 512 is the only row with a null title.
constexpr HelpRow kHelp[] = {
    {512, nullptr,
     "Terrova displays a globe with various lighting and view effects.  \n  \nSelect 'Help' for "
     "more details, or see TERROVA.DOC.  \n  \nMouse button 2 on the globe centres the view on "
     "the point clicked (when allowed in 'Views'); off the globe it opens the menu.  \n  \n"
     "Esc opens the command window; Ctrl+Break halts a macro."},
    {514, "Help about Options",
     "'Make square' makes the window square.  \n'Make full/quarter screen' makes the window fill "
     "all or part of the screen.  \n'Make desktop' pushes to background.  \n'Close' leaves "
     "Terrova.  \n  \n(Please see TERROVA.DOC for the others.)"},
    {516, "Help about lighting",
     "The simplest is flat lighting.  \n  \n'Sunlight' shows day and night.  \n  \n'.. from "
     "space' makes dark side black.  \n  \n'.. and starlight' shows land on the dark side.  \n  "
     "\n'3-D' adds three-dimensional shading.  \n  \n(Other selections have their own Help.)"},
    {518, "Help about standard views",
     "Terrova provides a number of 'standard' views of the world, which you can select from a "
     "menu.  \n  \nIn addition, you can normally select any point to be the centre of view by "
     "clicking on it with mouse button 2."},
    {520, "Help about views",
     "'Allow mouse button 2' lets you rotate and tilt the globe so selected point is centre of "
     "view.  \n  \n'Snap to equator' sets Latitude 0° (faster draw).  \n  \n'Snap to "
     "Greenwich' sets Longitude 0°.  \n  \n(Other selections have their own Help.)"},
    {522, "Help about refresh time",
     "When a 'sunlight' view has been selected, the globe will be redrawn (refreshed) at "
     "intervals to keep the display up-to-date.  \n  \nYou can set the refresh time so the "
     "redraw is started as soon as the globe is complete, or it can be delayed up to an hour."},
    {524, "Help about grid lines",
     "You can choose which (if any) grid lines are displayed, and the color to be used for "
     "them.  \n  \nLines of longitude, and the equator, are shown by a dot every 1, 2, or 5 "
     "degrees  \n(other lines are shown with fewer dots)."},
    {526, "Introduction to Terrova",
     "This program shows a globe, viewed from any direction, and with several lighting effects. "
     " \n  \nThe best pictures take some time to draw, especially for large globes, but be sure "
     "to try 'Sunlight', with or without '3-D'."},
    {528, "Help about twilight",
     "This setting controls the width of the twilight band, on the dark side of the earth, "
     "which is still lit after sunset or before sunrise.  \n  \nPlease see documentation for "
     "more details."},
    {530, "Help about background color",
     "The background color alters the appearance of the window around the globe.  \n  \nBlack "
     "is the most effective, but may be too different from other windows."},
    {532, "Help about macros",
     "When a 'macro' (a program for Terrova) is running, the macro controls Terrova, so 'Views' "
     "and 'Lighting' cannot be selected.  \n  \nSelect 'Halt macro' to stop the macro and "
     "return to standard operation."},
    {534, "Help about colors of land and water",
     "You may select the color for both land and for water (lake and sea) areas.  \n  \nIf you "
     "choose the same color for both, it will be difficult to see the land/water boundary."},
};

} // namespace

HelpTopicText HelpTopic(int32_t id) {
    // A linear search over the twelve rows, from 512 to 534 in steps of 2.
    for (const HelpRow &row : kHelp) {
        if (row.id != id) continue;
        HelpTopicText topic;
        if (row.title) {
            topic.title = row.title;
        } else {
            // The 64 bytes hold the name, a space, the version and the suffix. snprintf truncates
            // a longer version instead of overflowing. The std::string assignment copies the text
            // before the buffer goes out of scope.
            char title[64];
            std::snprintf(title, sizeof title, "%s %s (32-bit)", kProgramName, kProgramVersion);
            topic.title = title;
        }
        topic.text = row.text;
        return topic;
    }
    // An unknown id, such as an odd number or 536, gives "?" for both the title and the text
    // instead of failing.
    return {"?", "?"};
}

void ShowHelpTopic(int32_t id) {
    // Held by value, so both c_str pointers stay valid for the whole WsMessageBox call.
    const HelpTopicText topic = HelpTopic(id);
    WsMessageBox(topic.title.c_str(), topic.text.c_str(), BoxIcon::Information, BoxButtons::Ok);
}
