// The profile store: the user's and the system's small INI files that keep
// settings, window positions, the calculator's base point and the time zone
// across runs.
//
// Files, in $XDG_CONFIG_HOME/terrova/ (~/.config/terrova/ when unset), read
// and written through GLib's GKeyFile, so a person can read and edit them:
//   user.ini    groups named by the profile name ([Terrova], [Terrova.NAME]),
//               keys Settings, Position, WinState, Fixed
//   system.ini  group [TimeZone], key Active
//
// Every write is a read-modify-write of the whole file under an exclusive
// flock on "<file>.lock" beside it; the new text goes to a temporary file of
// the same folder (exclusive creation, random name), is fsync'ed and renamed
// over the old file (mode 0600; the folder is made 0700 when it is created).
// So copies of the program saving at once never lose each other's keys, and a
// crash at any moment leaves the old file or the new one, never a torn one.
// Temporary files that a killed writer left behind are removed by the next
// writer, under the lock.
//
// A file that does not parse is reported once per run on the diagnostic
// lines and read as empty; the next write keeps it aside as "<file>.bad"
// (an existing .bad is not overwritten) before writing a fresh file.
//
// Threads: any thread; calls are serialised inside the process, and the lock
// file serialises writers across processes. Readers take no lock: a rename is
// atomic, so they see one whole file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The two files.
enum class ProfileFile { User, System };

// Results besides 0 (done) and the lengths ProfileRead returns.
constexpr int32_t kProfileBadName = -1;  // an application or key name GKeyFile cannot hold
constexpr int32_t kProfileIoError = -2;  // the folder, the lock or the file could not be used
constexpr int32_t kProfileBadValue = -3; // a value that is not UTF-8 text or holds a line end

// Where the files live from now on: `folder`, or the default location when
// empty. For tests; before any other call, or between calls.
void ProfileSetFolder(std::string_view folder);

// The folder in use and the full name of a file in it.
std::string ProfileFolder();
std::string ProfilePath(ProfileFile file);

// Reads `key` of group `application` into `buffer` as text with a terminating
// NUL, cut to buffer.size() - 1 characters (the caller's read limit plus one).
// Returns the number of characters stored: 0 when the key is missing or
// empty, the file is missing or does not parse, or a name is invalid (the
// buffer then holds ""). buffer must not be empty.
int32_t ProfileRead(ProfileFile file, std::string_view application, std::string_view key,
                    std::span<char> buffer);

// Writes `value` under `key` of group `application`. Returns 0, or a negative
// kProfile... result with the file unchanged.
int32_t ProfileWrite(ProfileFile file, std::string_view application, std::string_view key,
                     std::string_view value);

// Removes `key` of group `application` (nothing when it is missing). Returns
// 0, or a negative kProfile... result with the file unchanged.
int32_t ProfileDelete(ProfileFile file, std::string_view application, std::string_view key);

// Forgets which damaged files were reported already (tests).
void ProfileResetReports();
