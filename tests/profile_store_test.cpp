// The profile store: round trips through real files, the read limits, a
// damaged file kept aside, two processes saving at once, and a writer killed
// at random moments.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "diag/diag_print.h"
#include "profile/profile_store.h"

namespace {

namespace fs = std::filesystem;

// Returns the stored value cut to at most `limit` characters; an absent key or file reads as the
// empty string.
std::string Read(ProfileFile file, std::string_view app, std::string_view key,
                 std::size_t limit = 199) {
    // One more than `limit` leaves room for the terminating null, so limit 7 gives an 8-character
    // buffer holding at most 7 characters of value.
    std::vector<char> buffer(limit + 1);
    const int32_t n = ProfileRead(file, app, key, buffer);
    // The returned count must match the length of the terminated text, so a value cut at the limit
    // reports the cut length rather than the stored one.
    EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buffer.data()));
    return buffer.data();
}

std::string Contents(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a fresh mkdtemp directory, so files written by one test never reach another.
class ProfileStore : public ::testing::Test {
  protected:
    fs::path folder;
    void SetUp() override {
        char name[] = "/tmp/terrova-profile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        // The store's folder is a subdirectory that is not created here, so the first write must
        // create it; the 0700 mode check in the round-trip test depends on that.
        folder = fs::path(name) / "terrova";
        ProfileSetFolder(folder.string());
        ProfileResetReports();
    }
    void TearDown() override {
        // The store is pointed away from the folder before it is deleted. Removing the parent also
        // clears any .bad copies or leftovers a test made.
        ProfileSetFolder("");
        fs::remove_all(folder.parent_path());
    }
};

TEST_F(ProfileStore, RoundTripsInReadableFilesWithPrivateModes) {
    // With no file yet, a read gives empty text rather than failing.
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Settings"), "") << "no file yet";
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Settings", "0 0 +0 10111"), 0);
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova.Two", "WinState", "MAX"), 0);
    ASSERT_EQ(ProfileWrite(ProfileFile::System, "TimeZone", "Active", "-7 +0:00 MST"), 0);
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Fixed", " leading blank"), 0);
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Settings"), "0 0 +0 10111");
    EXPECT_EQ(Read(ProfileFile::User, "Terrova.Two", "WinState"), "MAX");
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Fixed"), " leading blank");
    // The same key name under another group reads as absent.
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "WinState"), "") << "groups stay apart";
    EXPECT_EQ(Read(ProfileFile::System, "TimeZone", "Active"), "-7 +0:00 MST");
    EXPECT_EQ(ProfileDelete(ProfileFile::User, "Terrova", "Fixed"), 0);
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Fixed"), "");
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Settings"), "0 0 +0 10111");

    // The exact file text is checked: a group header on its own line, then key=value lines.
    const std::string user = Contents(folder / "user.ini");
    EXPECT_NE(user.find("[Terrova]\nSettings=0 0 +0 10111\n"), std::string::npos) << user;
    EXPECT_NE(user.find("[Terrova.Two]\nWinState=MAX\n"), std::string::npos) << user;
    // The system file holds only what was written to it, byte for byte.
    EXPECT_EQ(Contents(folder / "system.ini"), "[TimeZone]\nActive=-7 +0:00 MST\n");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder / "user.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Saves go through temporary files whose names contain ".tmp."; none may remain after
    // successful writes.
    for (const auto &entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
            << "no temporary file left: " << entry.path();
}

// A hand-edited comment survives a save; names GKeyFile cannot hold and
// values with line ends are refused, the file unchanged.
TEST_F(ProfileStore, KeepsCommentsAndRefusesWhatTheFormatCannotHold) {
    // A hand-written file with a comment line is put in place before the store ever writes.
    fs::create_directories(folder);
    std::ofstream(folder / "user.ini") << "# my note\n[Terrova]\nSettings=1 2\n";
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "WinState", "MIN"), 0);
    EXPECT_NE(Contents(folder / "user.ini").find("# my note"), std::string::npos);
    // Snapshot taken before the refused writes; each refusal must leave these bytes untouched.
    const std::string before = Contents(folder / "user.ini");
    EXPECT_EQ(ProfileWrite(ProfileFile::User, "Terrova.a]b", "Settings", "x"), kProfileBadName);
    EXPECT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Set=tings", "x"), kProfileBadName);
    EXPECT_EQ(ProfileWrite(ProfileFile::User, "", "Settings", "x"), kProfileBadName);
    EXPECT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Settings", "a\nb"), kProfileBadValue);
    // A lone 0xff byte is not valid UTF-8, which a key file cannot hold.
    EXPECT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Settings", "\xff"), kProfileBadValue);
    EXPECT_EQ(Contents(folder / "user.ini"), before);
    EXPECT_EQ(Read(ProfileFile::User, "Terrova.a]b", "Settings"), "");
}

// Each read limit cuts a longer value to its length.
TEST_F(ProfileStore, ReadLimitsCutLongerValues) {
    // 300 characters exceeds every limit tried below.
    const std::string longValue(300, 'x');
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Settings", longValue), 0);
    for (std::size_t limit : {199u, 59u, 7u, 23u}) {
        EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Settings", limit),
                  longValue.substr(0, limit));
        // A buffer one larger yields one more character, so the cut follows the buffer size rather
        // than a fixed cap.
        EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Settings", limit + 1).size(), limit + 1);
    }
    // A one-character buffer has room only for the terminator: the count is 0 and the text is
    // empty.
    char one[1];
    EXPECT_EQ(ProfileRead(ProfileFile::User, "Terrova", "Settings", one), 0);
    EXPECT_EQ(one[0], '\0');
}

// A file that does not parse reads as empty; the next write keeps it as
// user.ini.bad and writes a fresh file; a later damaged file does not
// overwrite that copy.
TEST_F(ProfileStore, DamagedFileIsKeptAsideAndReplaced) {
    fs::create_directories(folder);
    // The unclosed group header makes the whole file fail to parse.
    const std::string damaged = "[Terrova\nSettings=1 2 3\ngarbage line\n";
    std::ofstream(folder / "user.ini") << damaged;
    // Diagnostics are echoed to stderr and captured, so the test can count how often the parse
    // failure is reported across two reads.
    SetDiagEcho(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Settings"), "");
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "WinState"), "");
    const std::string lines = testing::internal::GetCapturedStderr();
    SetDiagEcho(false);
    EXPECT_NE(lines.find("does not parse"), std::string::npos) << lines;
    // The first and last occurrence are the same position only when the message appears exactly
    // once.
    EXPECT_EQ(lines.find("does not parse"), lines.rfind("does not parse")) << "reported once";
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "WinState", "MAX"), 0);
    // The write moves the damaged bytes aside unchanged and starts a fresh file holding only the
    // new key; the damaged file's Settings value is not carried over.
    EXPECT_EQ(Contents(folder / "user.ini.bad"), damaged);
    EXPECT_EQ(Contents(folder / "user.ini"), "[Terrova]\nWinState=MAX\n");
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "WinState"), "MAX");

    // A second damaged file is still replaced on write, but it must not overwrite the earlier .bad
    // copy.
    std::ofstream(folder / "user.ini") << "still [ bad\n";
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "WinState", "MIN"), 0);
    EXPECT_EQ(Contents(folder / "user.ini.bad"), damaged) << "the first copy is kept";
    EXPECT_EQ(Read(ProfileFile::User, "Terrova", "WinState"), "MIN");
}

// Saves `count` keys NAME0, NAME1, ... under [Terrova], one write each.
void SaveKeys(const char *name, int count) {
    // Runs in a forked child; a failed write ends the child with status 2 through _exit, which
    // skips the test framework's exit handlers, and the parent sees the status.
    for (int i = 0; i < count; i++) {
        const std::string key = std::string(name) + std::to_string(i);
        if (ProfileWrite(ProfileFile::User, "Terrova", key, std::to_string(i)) != 0) _exit(2);
    }
}

// Runs in the test process itself, so failures are recorded with EXPECT instead of an exit status.
void SaveKeysOnThread(const char *name, int count) {
    for (int i = 0; i < count; i++) {
        const std::string key = std::string(name) + std::to_string(i);
        EXPECT_EQ(ProfileWrite(ProfileFile::User, "Terrova", key, std::to_string(i)), 0);
    }
}

// Two processes, each saving 1000 keys of its own at the same time: every
// key of both is in the file at the end.
TEST_F(ProfileStore, TwoProcessesSavingAtOnceLoseNothing) {
    constexpr int kSaves = 1000;
    // Start gate: each child blocks in read until every write end of the pipe is closed, then read
    // returns 0 and both begin together.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t children[2];
    const char *names[2] = {"A", "B"};
    for (int c = 0; c < 2; c++) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            char go;
            close(ready[1]);
            if (read(ready[0], &go, 1) != 0) _exit(3); // both start when the pipe closes
            SaveKeys(names[c], kSaves);
            _exit(0);
        }
    }
    // Closing the parent's ends after both forks releases the two children at once.
    close(ready[0]);
    close(ready[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Status 2 means a child's write failed; status 3 means the gate read returned data or an
        // error.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // All 2000 keys must be present; a save that overwrote the file with a stale copy from the
    // other process would lose some of them.
    for (const char *name : names)
        for (int i = 0; i < kSaves; i++)
            ASSERT_EQ(Read(ProfileFile::User, "Terrova", std::string(name) + std::to_string(i)),
                      std::to_string(i))
                << name << i;
}

// Two threads of one process saving at once lose nothing either.
TEST_F(ProfileStore, TwoThreadsSavingAtOnceLoseNothing) {
    constexpr int kSaves = 100;
    std::thread a(SaveKeysOnThread, "TA", kSaves), b(SaveKeysOnThread, "TB", kSaves);
    a.join();
    b.join();
    for (const char *name : {"TA", "TB"})
        for (int i = 0; i < kSaves; i++)
            ASSERT_EQ(Read(ProfileFile::User, "Terrova", std::string(name) + std::to_string(i)),
                      std::to_string(i));
}

// A writer killed with SIGKILL at random moments: the file always parses
// and holds every key the writer was not changing, and the killed writer's
// lock and temporary file do not stop the next one.
TEST_F(ProfileStore, KilledWriterNeverLeavesATornFile) {
    // Random kill moments spread over the first saves of each writer's 1000.
    constexpr int kKillRounds = 40;
    // Kill moments fall between 0 and 30 ms after the writer's first completed save.
    constexpr useconds_t kLongestDelayUs = 30000;
    // Two keys the killed writer never touches; they must survive every kill.
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "Settings", "0 0 +0 10111"), 0);
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova.Other", "Position", "1 2 3 4 5 6 7 8"), 0);
    // A fixed seed makes the sequence of kill delays repeatable.
    std::mt19937 random(12345);
    for (int round = 0; round < kKillRounds; round++) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            // Counter cycles through runs of 0 to 96 'c' characters, so a value mixing two saves
            // would not be a single clean run.
            for (int i = 0; i < 1000; i++) {
                ProfileWrite(ProfileFile::User, "Terrova", "Counter", std::string(i % 97, 'c'));
                // Signals only after the first save has finished, so the file already holds
                // Counter when the kill comes.
                if (i == 0 && write(started[1], "s", 1) != 1) _exit(3);
            }
            _exit(0);
        }
        close(started[1]);
        char s;
        ASSERT_EQ(read(started[0], &s, 1), 1) << "the writer saved once";
        close(started[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, kLongestDelayUs)(random));
        // SIGKILL cannot be caught, so the writer may die mid-save, holding its lock and leaving a
        // temporary file.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        // The file is parsed with GKeyFile directly, so this check does not rely on the store's
        // own reading.
        GKeyFile *keys = g_key_file_new();
        GError *error = nullptr;
        const bool parsed =
            g_key_file_load_from_file(keys, (folder / "user.ini").c_str(), G_KEY_FILE_NONE, &error);
        ASSERT_TRUE(parsed) << (error ? error->message : "");
        gchar *counter = g_key_file_get_string(keys, "Terrova", "Counter", nullptr);
        ASSERT_NE(counter, nullptr);
        // Any length passes, including zero from the first save, as long as every character is
        // 'c'.
        EXPECT_EQ(std::string(counter), std::string(std::strlen(counter), 'c'));
        g_free(counter);
        g_key_file_free(keys);
        EXPECT_EQ(Read(ProfileFile::User, "Terrova", "Settings"), "0 0 +0 10111");
        EXPECT_EQ(Read(ProfileFile::User, "Terrova.Other", "Position"), "1 2 3 4 5 6 7 8");
    }
    // After forty kills a normal save must still succeed despite any stale lock, and must clear
    // stale temporary files.
    ASSERT_EQ(ProfileWrite(ProfileFile::User, "Terrova", "WinState", "RESTORE"), 0);
    for (const auto &entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
            << "stale temporary files are removed by the next writer: " << entry.path();
}

} // namespace
