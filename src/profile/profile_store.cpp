// The profile store over GKeyFile (see profile_store.h).
#include "profile/profile_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diag/diag_print.h"

namespace {

constexpr const char *kFileNames[] = {"user.ini", "system.ini"};
// Temporary files are "<file>.tmp." followed by mkostemp's six characters.
constexpr const char *kTempInfix = ".tmp.";
constexpr std::size_t kTempRandomLength = 6;

std::mutex storeLock; // serialises the calls of this process
std::string folderOverride;
bool reported[2] = {false, false}; // a damaged file was reported (under storeLock)

// GKeyFile pointers freed on every path.
struct KeyFileGuard {
    GKeyFile *file = g_key_file_new();
    ~KeyFileGuard() { g_key_file_free(file); }
};
struct ErrorGuard {
    GError *error = nullptr;
    ~ErrorGuard() {
        if (error) g_error_free(error);
    }
};
struct CharsGuard {
    gchar *chars = nullptr;
    ~CharsGuard() { g_free(chars); }
};

// A descriptor closed on every path.
struct FdGuard {
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0) close(fd);
    }
};

std::size_t Index(ProfileFile file) {
    return file == ProfileFile::User ? 0 : 1;
}

std::string FolderLocked() {
    if (!folderOverride.empty()) return folderOverride;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/terrova";
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') home = g_get_home_dir();
    return std::string(home) + "/.config/terrova";
}

std::string PathLocked(ProfileFile file) {
    return FolderLocked() + "/" + kFileNames[Index(file)];
}

// What GKeyFile accepts as a group or key name, checked here because it
// would otherwise refuse with a critical warning and no result.
bool ValidName(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '=')
            return false;
    return true;
}

bool ValidValue(std::string_view value) {
    if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) return false;
    return value.find_first_of("\r\n", 0) == std::string_view::npos &&
           value.find('\0') == std::string_view::npos;
}

// Loads `path` into `keys`. Returns 1 when it was loaded, 0 when the file is
// missing (keys empty), -1 when it exists and does not parse (keys empty; it
// is reported once), -2 when it cannot be read.
int LoadLocked(ProfileFile file, const std::string &path, GKeyFile *keys) {
    ErrorGuard failure;
    const auto flags = static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS);
    if (g_key_file_load_from_file(keys, path.c_str(), flags, &failure.error)) return 1;
    if (g_error_matches(failure.error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) return 0;
    if (failure.error->domain != G_KEY_FILE_ERROR) return -2;
    if (!reported[Index(file)]) {
        reported[Index(file)] = true;
        DiagPrint("Profile %s does not parse (%s): read as empty\n", path.c_str(),
                  failure.error->message);
    }
    return -1;
}

// Removes temporary files that a killed writer left in the folder. Called
// with the lock file held, so no writer is between creating and renaming one.
void RemoveStaleTemps(const std::string &folder, std::string_view fileName) {
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = std::string(fileName) + kTempInfix;
    while (const dirent *entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + kTempRandomLength && name.starts_with(prefix))
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// Writes `data` to a fresh temporary file of the folder, fsync'ed, and
// renames it over `path`; the folder is fsync'ed after. Returns 0 or -1.
int ReplaceFile(const std::string &folder, const std::string &path, std::string_view data) {
    std::string temp = path + kTempInfix + "XXXXXX";
    FdGuard out;
    out.fd = mkostemp(temp.data(), O_CLOEXEC); // O_EXCL, mode 0600
    if (out.fd < 0) return -1;
    bool written = fchmod(out.fd, 0600) == 0;
    for (std::size_t done = 0; written && done < data.size();) {
        ssize_t n = write(out.fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            written = false;
        else
            done += static_cast<std::size_t>(n);
    }
    written = written && fsync(out.fd) == 0;
    const int closed = close(out.fd);
    out.fd = -1;
    if (!written || closed != 0 || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return -1;
    }
    FdGuard dir;
    dir.fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd >= 0) fsync(dir.fd);
    return 0;
}

// The exclusive lock on "<path>.lock", held while the guard lives.
struct FileLock {
    FdGuard lock;
    int Take(const std::string &path) {
        lock.fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock.fd < 0) return -1;
        while (flock(lock.fd, LOCK_EX) != 0)
            if (errno != EINTR) return -1;
        return 0;
    }
    // Closing the descriptor releases the lock.
};

// The change a write makes to the loaded keys.
using Change = void (*)(GKeyFile *keys, const std::string &group, const std::string &key,
                        const std::string &value);

void SetChange(GKeyFile *keys, const std::string &group, const std::string &key,
               const std::string &value) {
    g_key_file_set_string(keys, group.c_str(), key.c_str(), value.c_str());
}

void DeleteChange(GKeyFile *keys, const std::string &group, const std::string &key,
                  const std::string &) {
    g_key_file_remove_key(keys, group.c_str(), key.c_str(), nullptr);
}

// Read-modify-write of a whole file under its lock.
int32_t Modify(ProfileFile file, std::string_view application, std::string_view key,
               std::string_view value, Change change) {
    if (!ValidName(application) || !ValidName(key)) return kProfileBadName;
    if (!ValidValue(value)) return kProfileBadValue;
    std::lock_guard<std::mutex> guard(storeLock);
    const std::string folder = FolderLocked();
    const std::string path = PathLocked(file);
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return kProfileIoError;
    FileLock lock;
    if (lock.Take(path) != 0) return kProfileIoError;
    RemoveStaleTemps(folder, kFileNames[Index(file)]);

    KeyFileGuard keys;
    const int loaded = LoadLocked(file, path, keys.file);
    if (loaded == -2) return kProfileIoError;
    if (loaded == -1) {
        // Kept aside, never over an older copy; link fails when .bad exists.
        const std::string bad = path + ".bad";
        if (link(path.c_str(), bad.c_str()) == 0)
            DiagPrint("Profile %s kept as %s; a fresh one is written\n", path.c_str(), bad.c_str());
        else
            DiagPrint("Profile %s replaced by a fresh one (%s not overwritten)\n", path.c_str(),
                      bad.c_str());
        g_key_file_free(keys.file);
        keys.file = g_key_file_new();
    }
    change(keys.file, std::string(application), std::string(key), std::string(value));
    gsize length = 0;
    CharsGuard data;
    data.chars = g_key_file_to_data(keys.file, &length, nullptr);
    if (data.chars == nullptr) return kProfileIoError;
    if (ReplaceFile(folder, path, std::string_view(data.chars, length)) != 0)
        return kProfileIoError;
    return 0;
}

} // namespace

void ProfileSetFolder(std::string_view folder) {
    std::lock_guard<std::mutex> guard(storeLock);
    folderOverride.assign(folder);
}

std::string ProfileFolder() {
    std::lock_guard<std::mutex> guard(storeLock);
    return FolderLocked();
}

std::string ProfilePath(ProfileFile file) {
    std::lock_guard<std::mutex> guard(storeLock);
    return PathLocked(file);
}

int32_t ProfileRead(ProfileFile file, std::string_view application, std::string_view key,
                    std::span<char> buffer) {
    if (buffer.empty()) return 0;
    buffer[0] = '\0';
    if (!ValidName(application) || !ValidName(key)) return 0;
    std::lock_guard<std::mutex> guard(storeLock);
    KeyFileGuard keys;
    if (LoadLocked(file, PathLocked(file), keys.file) != 1) return 0;
    CharsGuard value;
    value.chars = g_key_file_get_string(keys.file, std::string(application).c_str(),
                                        std::string(key).c_str(), nullptr);
    if (value.chars == nullptr) return 0;
    const std::size_t n = std::min(std::strlen(value.chars), buffer.size() - 1);
    std::memcpy(buffer.data(), value.chars, n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

int32_t ProfileWrite(ProfileFile file, std::string_view application, std::string_view key,
                     std::string_view value) {
    return Modify(file, application, key, value, SetChange);
}

int32_t ProfileDelete(ProfileFile file, std::string_view application, std::string_view key) {
    return Modify(file, application, key, {}, DeleteChange);
}

void ProfileResetReports() {
    std::lock_guard<std::mutex> guard(storeLock);
    reported[0] = reported[1] = false;
}
