// The headless window with posting and message boxes recorded: a test sets
// RecordingWindowSystem() as the window-system implementation and reads back
// which messages were posted and which boxes were shown, in order; or, where
// the headless loop must get what is posted, BoxRecordingWindowSystem(), which
// records the boxes only. Everything else is the headless twin's. Posting and
// boxes may come from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_system.h"

struct RecordedPost {
    uint32_t msg;
    intptr_t p1, p2;
};

struct RecordedBox {
    std::string title, text;
    BoxIcon icon;
    BoxButtons buttons;
};

// The operations table: HeadlessWindowSystem() with postMessage and messageBox
// recording instead (posted messages do not reach the headless loop).
const WindowSystemOps *RecordingWindowSystem();

// HeadlessWindowSystem() with only messageBox recording instead: posted
// messages reach the headless loop as usual.
const WindowSystemOps *BoxRecordingWindowSystem();

// Forgets everything recorded so far.
void ForgetRecorded();

// What was recorded since the last ForgetRecorded, oldest first.
std::vector<RecordedPost> RecordedPosts();
std::vector<uint32_t> RecordedMessages(); // the message numbers of RecordedPosts
std::vector<RecordedBox> RecordedBoxes();
std::vector<std::string> RecordedBoxTexts(); // the texts of RecordedBoxes
