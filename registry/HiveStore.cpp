/*
 * Keeps a tree of keys and values in one text file per root key and works on the whole file at
 * each call. Reading calls parse the file into a Hive and look the key up with KeyIn. Changing
 * calls hand a function to Mutate, which locks, loads, applies the function in memory and replaces
 * the file if something changed. CreateKey and WriteValue go through a HiveBatch of one change,
 * whose Commit checks the names before entering Mutate. Failures are returned as a StoreResult
 * with a message.
 */
#include "registry/HiveStore.h"

#include "registry/RegFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hivelode {

namespace {

using detail::HiveKey;
using detail::HiveValue;

// Settings hives are small; anything bigger is not one of ours and is refused rather
// than read into memory.
constexpr std::size_t kMaxHiveBytes = std::size_t(64) << 20;

// shortName is null for a root without a short form, so it must be tested before use.
struct RootInfo {
    hKey root;
    const char *name;
    const char *shortName;
};

constexpr RootInfo kRoots[] = {
    {hKey::HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {hKey::HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {hKey::HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {hKey::HKEY_USERS, "HKEY_USERS", "HKU"},
    {hKey::HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC"},
    {hKey::HKEY_DYN_DATA, "HKEY_DYN_DATA", nullptr},
};

// fcntl locks belong to the process, so threads of one process also take this one.
std::mutex g_writeMutex;

// line stays 0 unless the failure comes from parsing, when it is the line of the hive file at
// fault.
StoreResult Fail(StoreError error, std::string message, int line = 0) {
    return {error, std::move(message), line};
}

std::string ErrnoText(int number) {
    return std::strerror(number);
}

// The buffer has room for the ten characters and the closing NUL: 26 gives 0x0000001A.
std::string HexNumber(std::uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", number);
    return text;
}

// An unset variable and an empty one look the same to the callers, which treat both as not given.
std::string EnvValue(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvValue("HOME");
    if (!home.empty())
        return home;
    // The account database is asked when HOME gives nothing. pw_dir points into this buffer, so
    // returning it as a string copies it in time. With no entry found, the result is empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// Works on the text alone: /a/b gives /a, /a gives /, and a bare name gives a dot. The slash and
// the dot are their own parents, which is how climbing callers know where to stop.
std::string Dirname(const std::string &path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool Exists(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MayAccess(const std::string &path, int mode) {
    // AT_EACCESS tests with the effective user, as opening a file does; without it the real user
    // would be tested.
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

// Whether this user could replace the hive file: write the file itself (when it exists)
// and create files in its folder, or in the nearest existing folder above it.
bool MayWrite(const std::string &path) {
    // The file is replaced by renaming another one over it, so the right to change the folder is
    // needed besides the right to write the file.
    if (Exists(path))
        return MayAccess(path, W_OK) && MayAccess(Dirname(path), W_OK | X_OK);
    std::string folder = Dirname(path);
    for (;;) {
        // If just /home/u exists, the file /home/u/.config/hivelode/x.reg leads up from hivelode
        // over .config to /home/u, whose rights decide.
        if (Exists(folder))
            return IsDirectory(folder) && MayAccess(folder, W_OK | X_OK);
        const std::string up = Dirname(folder);
        if (up == folder)
            return false;
        folder = up;
    }
}

// Makes the missing parents first by calling itself. error is set when a folder could not be made.
bool MakeFolders(const std::string &folder, int &error) {
    if (IsDirectory(folder))
        return true;
    const std::string up = Dirname(folder);
    if (up != folder && !MakeFolders(up, error))
        return false;
    // EEXIST counts as success because another process may have made the folder since the test
    // above.
    if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST)
        return true;
    error = errno;
    return false;
}

// root must be a known one, since RootName gives null for others and a string cannot be built from
// that.
std::string FullKeyName(hKey root, std::string_view key) {
    std::string name = RootName(root);
    if (!key.empty())
        name.append("\\").append(key);
    return name;
}

// The hive of a root as read from its file; a missing file is an empty hive.
struct Hive {
    hKey root{};
    std::string path;
    HiveKey top;
    // LoadHive sets this and mode, and ReplaceFile uses them to give the new file the permissions
    // of the old one.
    bool fileExists = false;
    mode_t mode = 0;
};

StoreResult LocateHive(hKey root, Hive &hive) {
    if (!RootName(root))
        return Fail(StoreError::UnknownRoot, HexNumber(std::uint32_t(root)) + " is not a root key");
    hive.root = root;
    hive.path = HivePath(root);
    // The root is known at this point, so an empty path means that no home folder was found.
    if (hive.path.empty())
        return Fail(StoreError::NoFolder, "there is no home folder for the current user's hive");
    return {};
}

StoreResult LoadHive(Hive &hive) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come;
    // anything but a regular file is refused before a byte is read.
    const int fd = ::open(hive.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Success with an empty tree: fileExists stays false. ENOTDIR means that a part of the
        // path is not a folder, so the file cannot exist either.
        if (error == ENOENT || error == ENOTDIR)
            return {};
        if (error == EACCES || error == EPERM)
            return Fail(StoreError::AccessDenied, hive.path + " may not be read by this user");
        return Fail(StoreError::CantRead, hive.path + ": " + ErrnoText(error));
    }
    struct stat st {};
    // Asks about the open descriptor and not the path, so the file tested is the one read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(StoreError::CantRead, hive.path + " is not a regular file");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Fail(StoreError::CantRead, hive.path + ": " + ErrnoText(error));
        }
        if (n == 0)
            break;
        // Counting the bytes as they come, and not trusting the size from fstat, also stops a file
        // that grows while it is read.
        if (text.size() + std::size_t(n) > kMaxHiveBytes) {
            ::close(fd);
            return Fail(StoreError::Corrupt, hive.path + " is larger than 64 MiB and is not read");
        }
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    hive.fileExists = true;
    // Keeps the permission and special bits and drops the file type.
    hive.mode = st.st_mode & 07777;

    detail::ParseError parseError;
    if (!detail::ParseRegText(text, RootName(hive.root), hive.top, parseError))
        return Fail(StoreError::Corrupt,
                    hive.path + ", line " + std::to_string(parseError.line) + ": " + parseError.reason +
                        "; the file is left as it is",
                    parseError.line);
    return {};
}

// Finds a key; path receives its full name with the letter case it was created with.
StoreResult KeyIn(Hive &hive, std::string_view key, HiveKey *&found, std::string *path = nullptr) {
    // A path that splits into no parts leads to the top key itself.
    std::vector<std::string> parts;
    if (!detail::SplitKeyPath(key, parts))
        return Fail(StoreError::BadName, "\"" + std::string(key) + "\" is not a key path");
    HiveKey *current = &hive.top;
    std::string name = RootName(hive.root);
    for (const std::string &part : parts) {
        current = current->Child(part);
        if (!current)
            return Fail(StoreError::KeyMissing, "the key " + FullKeyName(hive.root, key) + " does not exist");
        name.append("\\").append(current->name);
    }
    // Points into the hive's tree, so it is good only as long as the hive lives and the key is not
    // removed.
    found = current;
    if (path)
        *path = std::move(name);
    return {};
}

StoreResult CheckValueName(std::string_view name) {
    if (!detail::IsValidValueName(name))
        return Fail(StoreError::BadName, "a value name cannot hold a NUL or a line break");
    return {};
}

// Holds the hive's advisory lock (fcntl, POSIX) and this process's write mutex.
class WriteLock {
public:
    // A failed lock does not throw; it leaves a text in Error, which the caller must test before
    // going on.
    explicit WriteLock(const std::string &hivePath) : m_guard(g_writeMutex) {
        // The lock lies on a file of its own because the hive file is replaced by each write: a
        // lock on the old file would not hold back a writer that opens the new one.
        const std::string lockPath = hivePath + ".lock";
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_error = lockPath + ": " + ErrnoText(errno);
            return;
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_error = lockPath + " is not a regular file";
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // Waits until the other process lets go; a signal may interrupt the wait, which then
        // starts again.
        while (::fcntl(m_fd, F_SETLKW, &lock) != 0) {
            if (errno != EINTR) {
                m_error = lockPath + ": " + ErrnoText(errno);
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~WriteLock() {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    const std::string &Error() const { return m_error; }

private:
    // Closing any descriptor of a file drops all fcntl locks the process has on it, so one thread
    // at a time may have the lock file open. The destructor's body closes it before this member
    // frees the mutex.
    std::lock_guard<std::mutex> m_guard;
    int m_fd = -1;
    std::string m_error;
};

// Goes on after short writes: with 4 of 10 bytes taken, the next call offers the other 6. On
// false, errno tells why; a write of zero bytes sets none, so EIO is put there.
bool WriteAll(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// The text of a whole hive, refused as soon as it would grow beyond the size a hive
// may have.
StoreResult HiveText(const Hive &hive, std::string &text) {
    // The limit is the one LoadHive applies, so a hive that is written can also be read back.
    if (!detail::WriteRegText(hive.top, RootName(hive.root), true, kMaxHiveBytes, text))
        return Fail(StoreError::CantWrite, hive.path + " would grow beyond 64 MiB; nothing was written");
    return {};
}

// Replaces the hive file by a finished temporary file, so that the file is at every
// moment either the old version or the new one.
StoreResult ReplaceFile(const Hive &hive, const std::string &text) {
    // Lies beside the hive because rename cannot move a file to another file system. The fixed
    // name allows one writer at a time, which the lock held by Mutate provides.
    const std::string temporary = hive.path + ".tmp";
    ::unlink(temporary.c_str()); // left over by a writer that was killed
    // O_EXCL makes the call fail if a file or link of this name has appeared again, instead of
    // writing into it.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(StoreError::CantWrite, temporary + ": " + ErrnoText(errno));
    bool written = WriteAll(fd, text);
    // Each step runs only if those before it succeeded and saves errno at once, so the message
    // names the first failure and not a later one from the cleanup.
    int error = written ? 0 : errno;
    // The umask narrows the mode given to open, so the old file's mode is set explicitly.
    if (written && hive.fileExists && ::fchmod(fd, hive.mode) != 0) {
        written = false;
        error = errno;
    }
    // The contents must be on the disk before the rename shows them; otherwise a power failure
    // could leave the hive's name on an incomplete file.
    if (written && ::fsync(fd) != 0) {
        written = false;
        error = errno;
    }
    // Closes the descriptor in every case, but its error counts only when nothing failed earlier.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), hive.path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return Fail(StoreError::CantWrite, hive.path + ": " + ErrnoText(error) + "; nothing was written");
    }
    return {};
}

// A change of the hive: sets changed when the hive must be written.
template <typename Change> StoreResult Mutate(hKey root, Change &&change) {
    try {
        Hive hive;
        if (StoreResult located = LocateHive(root, hive); !located.Ok())
            return located;
        if (!MayWrite(hive.path))
            return Fail(StoreError::AccessDenied, hive.path + " may not be written by this user");

        // Without a folder there is no file: try the change on an empty hive first, so
        // that a change that does nothing leaves no folder behind.
        const std::string folder = Dirname(hive.path);
        if (!IsDirectory(folder)) {
            // The function runs here and, if it would change something, again on the loaded hive.
            // It must therefore work on the hive it is given and carry nothing over from the first
            // run.
            Hive empty = Hive{root, hive.path, {}, false, 0};
            bool changed = false;
            StoreResult result = change(empty, changed);
            if (!result.Ok() || !changed)
                return result;
            int error = 0;
            if (!MakeFolders(folder, error))
                return Fail(StoreError::CantWrite, folder + ": " + ErrnoText(error));
        }

        WriteLock lock(hive.path);
        if (!lock.Error().empty())
            return Fail(StoreError::CantWrite, lock.Error());
        // Loaded after the lock is taken, so the change builds on the latest file and does not
        // undo what another writer has just stored.
        if (StoreResult loaded = LoadHive(hive); !loaded.Ok())
            return loaded;
        bool changed = false;
        StoreResult result = change(hive, changed);
        // A function that fails halfway may have altered the tree, but that tree exists only in
        // memory and is discarded here, so the file keeps its contents.
        if (!result.Ok() || !changed)
            return result;
        std::string text;
        if (StoreResult built = HiveText(hive, text); !built.Ok())
            return built;
        return ReplaceFile(hive, text);
    } catch (const std::bad_alloc &) {
        return Fail(StoreError::CantWrite, "out of memory; nothing was written");
    }
}

// Reads the hive without a lock: a file is only ever replaced whole.
StoreResult Read(hKey root, Hive &hive) {
    try {
        if (StoreResult located = LocateHive(root, hive); !located.Ok())
            return located;
        return LoadHive(hive);
    } catch (const std::bad_alloc &) {
        return Fail(StoreError::CantRead, "out of memory");
    }
}

} // namespace

const char *RootName(hKey root) {
    for (const RootInfo &info : kRoots)
        if (info.root == root)
            return info.name;
    return nullptr;
}

std::optional<hKey> RootFromName(std::string_view name) {
    const std::string folded = detail::Fold(name);
    for (const RootInfo &info : kRoots)
        if (folded == detail::Fold(info.name) || (info.shortName && folded == detail::Fold(info.shortName)))
            return info.root;
    return std::nullopt;
}

// HIVELODE_HOME, when set, holds the files of all roots. Otherwise the current user's file lies in
// the configuration folder and the others in /etc/hivelode. With XDG_CONFIG_HOME unset and HOME
// set to /home/u, the user's file is /home/u/.config/hivelode/HKEY_CURRENT_USER.reg.
std::string HivePath(hKey root) {
    const char *name = RootName(root);
    if (!name)
        return {};
    const std::string file = std::string(name) + ".reg";
    const std::string home = EnvValue("HIVELODE_HOME");
    if (!home.empty())
        return home + "/" + file;
    if (root != hKey::HKEY_CURRENT_USER)
        return "/etc/hivelode/" + file;
    std::string config = EnvValue("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') { // relative values are ignored, as XDG says
        const std::string userHome = HomeFolder();
        if (userHome.empty())
            return {};
        config = userHome + "/.config";
    }
    return config + "/hivelode/" + file;
}

// Nothing stays open afterwards: the call tests that the key exists and, for Access::All, that the
// hive may be written. Later calls read the file again and can find it changed.
StoreResult OpenKey(hKey root, std::string_view key, Access access) {
    Hive hive;
    if (StoreResult read = Read(root, hive); !read.Ok())
        return read;
    HiveKey *found = nullptr;
    if (StoreResult located = KeyIn(hive, key, found); !located.Ok())
        return located;
    if (access == Access::All && !MayWrite(hive.path))
        return Fail(StoreError::AccessDenied, hive.path + " may not be written by this user");
    return {};
}

StoreResult ReadValue(hKey root, std::string_view key, std::string_view name, StoredValue &value) {
    if (StoreResult checked = CheckValueName(name); !checked.Ok())
        return checked;
    Hive hive;
    if (StoreResult read = Read(root, hive); !read.Ok())
        return read;
    HiveKey *found = nullptr;
    if (StoreResult located = KeyIn(hive, key, found); !located.Ok())
        return located;
    const HiveValue *stored = found->FindValue(name);
    if (!stored)
        return Fail(StoreError::ValueMissing,
                    "the key " + FullKeyName(root, key) + " has no value \"" + std::string(name) + "\"");
    // Copied because the hive ends with this call. On every failure above, value is left as the
    // caller passed it.
    value.type = stored->type;
    value.data = stored->data;
    return {};
}

StoreResult CreateKey(hKey root, std::string_view key) {
    return HiveBatch(root).CreateKey(key).Commit();
}

StoreResult WriteValue(hKey root, std::string_view key, std::string_view name, const StoredValue &value) {
    return HiveBatch(root).WriteValue(key, name, value).Commit();
}

StoreResult DeleteValue(hKey root, std::string_view key, std::string_view name) {
    if (StoreResult checked = CheckValueName(name); !checked.Ok())
        return checked;
    return Mutate(root, [&](Hive &hive, bool &changed) {
        HiveKey *found = nullptr;
        if (StoreResult located = KeyIn(hive, key, found); !located.Ok())
            return located;
        changed = found->RemoveValue(name);
        // A value that is not there is an error here, whereas a batch takes its removal as no
        // change.
        if (!changed)
            return Fail(StoreError::ValueMissing,
                        "the key " + FullKeyName(root, key) + " has no value \"" + std::string(name) + "\"");
        return StoreResult{};
    });
}

StoreResult DeleteKey(hKey root, std::string_view key) {
    std::vector<std::string> parts;
    if (!detail::SplitKeyPath(key, parts))
        return Fail(StoreError::BadName, "\"" + std::string(key) + "\" is not a key path");
    // An empty path splits into no parts, and the code below needs a last one.
    if (parts.empty())
        return Fail(StoreError::BadName, "a root key cannot be deleted");
    return Mutate(root, [&](Hive &hive, bool &changed) {
        HiveKey *parent = &hive.top;
        // Stops one level early because the key is removed through its parent: for a\b\c it walks
        // a and b. A missing level makes parent null and ends the loop.
        for (std::size_t i = 0; i + 1 < parts.size() && parent; ++i)
            parent = parent->Child(parts[i]);
        if (!parent || !parent->Child(parts.back()))
            return Fail(StoreError::KeyMissing, "the key " + FullKeyName(root, key) + " does not exist");
        // The children are stored under their folded names. The whole branch below the key goes
        // with it.
        parent->children.erase(detail::Fold(parts.back()));
        changed = true;
        return StoreResult{};
    });
}

// Queues a copy of the names, so the views need not outlive the call; nothing is checked or
// written before Commit.
HiveBatch &HiveBatch::CreateKey(std::string_view key) {
    m_changes.push_back({Kind::CreateKey, std::string(key), {}, {}});
    return *this;
}

HiveBatch &HiveBatch::WriteValue(std::string_view key, std::string_view name, StoredValue value) {
    m_changes.push_back({Kind::WriteValue, std::string(key), std::string(name), std::move(value)});
    return *this;
}

HiveBatch &HiveBatch::WriteTypedValue(std::string_view key, std::string_view name, const Variant &value,
                                      RegDataType type) {
    // When the value cannot be encoded as this type, no change is queued, and Commit does not
    // report it.
    if (std::optional<StoredValue> stored = EncodeTypedValue(value, type))
        WriteValue(key, name, std::move(*stored));
    return *this;
}

HiveBatch &HiveBatch::DeleteValue(std::string_view key, std::string_view name) {
    m_changes.push_back({Kind::DeleteValue, std::string(key), std::string(name), {}});
    return *this;
}

StoreResult HiveBatch::Commit() const {
    // The first loop checks the whole batch before a file is touched and keeps the split paths for
    // creating keys in the second.
    std::vector<std::vector<std::string>> paths(m_changes.size());
    for (std::size_t i = 0; i < m_changes.size(); ++i) {
        const Change &change = m_changes[i];
        if (!detail::SplitKeyPath(change.key, paths[i]))
            return Fail(StoreError::BadName, "\"" + change.key + "\" is not a key path");
        // Depth matters for creation alone, as the other kinds add no level and need a key that
        // exists.
        if (change.kind == Kind::CreateKey && detail::KeyPathTooDeep(change.key))
            return Fail(StoreError::BadName,
                        "a key path may have at most " + std::to_string(detail::kMaxKeyDepth) + " levels");
        if (change.kind != Kind::CreateKey)
            if (StoreResult checked = CheckValueName(change.name); !checked.Ok())
                return checked;
    }
    // An empty batch succeeds without needing write access or the lock.
    if (m_changes.empty())
        return {};
    return Mutate(m_root, [&](Hive &hive, bool &changed) {
        // The changes apply in order to one tree, so a value can be written to a key created
        // earlier in the batch. The first failure ends the batch, and Mutate then writes none of
        // it.
        for (std::size_t i = 0; i < m_changes.size(); ++i) {
            const Change &change = m_changes[i];
            if (change.kind == Kind::CreateKey) {
                HiveKey *current = &hive.top;
                for (const std::string &part : paths[i]) {
                    HiveKey *child = current->Child(part);
                    // With a already there, creating a\b adds just b. If both exist, changed is
                    // not set and this change causes no rewrite.
                    if (!child) {
                        child = &current->EnsureChild(part);
                        changed = true;
                    }
                    current = child;
                }
                continue;
            }
            HiveKey *found = nullptr;
            if (StoreResult located = KeyIn(hive, change.key, found); !located.Ok())
                return located;
            // The call stands to the left of the || so that it runs even when changed is already
            // true; the other way round, it would be skipped after the first change.
            if (change.kind == Kind::WriteValue)
                changed = found->SetValue(change.name, change.value.type, change.value.data) || changed;
            else
                changed = found->RemoveValue(change.name) || changed;
        }
        return StoreResult{};
    });
}

StoreResult Export(hKey root, std::string_view key, std::string &text) {
    Hive hive;
    if (StoreResult read = Read(root, hive); !read.Ok())
        return read;
    HiveKey *found = nullptr;
    std::string path;
    if (StoreResult located = KeyIn(hive, key, found, &path); !located.Ok())
        return located;
    // The path found by KeyIn is used, so the text shows the key's stored letter case and not the
    // caller's. The third argument is true for a root as a whole, as in HiveText.
    if (!detail::WriteRegText(*found, path, key.empty(), kMaxHiveBytes, text))
        return Fail(StoreError::CantRead, "the text of " + path + " would be larger than 64 MiB");
    return {};
}

} // namespace hivelode
