// The help topics of the main window: a title and a text for each topic id
// (512 to 534, even), shown in an information box with an OK button. Topic
// 512 is "About": its title is formed with the program's name and version.
//
// Window thread.
#pragma once

#include <cstdint>
#include <string>

// The title and text of topic `id`; "?" for a part that does not exist.
struct HelpTopicText {
    std::string title, text;
};
HelpTopicText HelpTopic(int32_t id);

// Shows topic `id` in a message box owned by the frame.
void ShowHelpTopic(int32_t id);
