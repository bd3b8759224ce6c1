// The headless window with posting and message boxes recorded (see
// recording_window.h).
#include "support/recording_window.h"

#include <mutex>

#include "platform/headless_window.h"

namespace {

// One record for the whole process, guarded by lock since posting and boxes may come from any
// thread.
struct Recorded {
    std::mutex lock;
    std::vector<RecordedPost> posts;
    std::vector<RecordedBox> boxes;
};

Recorded &TheRecord() {
    static Recorded record;
    return record;
}

int RecordPost(uint32_t msg, intptr_t p1, intptr_t p2) {
    Recorded &r = TheRecord();
    std::lock_guard<std::mutex> guard(r.lock);
    r.posts.push_back({msg, p1, p2});
    return 0;
}

int RecordBox(const char *title, const char *text, BoxIcon icon, BoxButtons buttons) {
    Recorded &r = TheRecord();
    std::lock_guard<std::mutex> guard(r.lock);
    // A null title or text is kept as an empty string, because a std::string cannot be built from
    // a null pointer.
    r.boxes.push_back({title != nullptr ? title : "", text != nullptr ? text : "", icon, buttons});
    return 0;
}

} // namespace

const WindowSystemOps *RecordingWindowSystem() {
    // Built once, on the first call: a copy of the headless table with two entries replaced; every
    // call returns the same pointer.
    static const WindowSystemOps ops = [] {
        WindowSystemOps o = *HeadlessWindowSystem();
        o.postMessage = RecordPost;
        o.messageBox = RecordBox;
        return o;
    }();
    return &ops;
}

const WindowSystemOps *BoxRecordingWindowSystem() {
    static const WindowSystemOps ops = [] {
        WindowSystemOps o = *HeadlessWindowSystem();
        o.messageBox = RecordBox;
        return o;
    }();
    return &ops;
}

void ForgetRecorded() {
    Recorded &r = TheRecord();
    std::lock_guard<std::mutex> guard(r.lock);
    r.posts.clear();
    r.boxes.clear();
}

// Returns a copy taken under the lock, so the caller can read it while recording goes on.
std::vector<RecordedPost> RecordedPosts() {
    Recorded &r = TheRecord();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.posts;
}

// Takes one snapshot through RecordedPosts, so the list reflects a single moment.
std::vector<uint32_t> RecordedMessages() {
    std::vector<uint32_t> messages;
    for (const RecordedPost &post : RecordedPosts())
        messages.push_back(post.msg);
    return messages;
}

std::vector<RecordedBox> RecordedBoxes() {
    Recorded &r = TheRecord();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.boxes;
}

std::vector<std::string> RecordedBoxTexts() {
    std::vector<std::string> texts;
    for (const RecordedBox &box : RecordedBoxes())
        texts.push_back(box.text);
    return texts;
}
