#include "platform/storage/Storage.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "platform/core/Runtime.h"

namespace fs = std::filesystem;

namespace korvel {

namespace {

// Where removeLater parks entries until they are deleted; hidden from listings.
constexpr const char* kTrashFolder = ".deleting";

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Appends the parts of a relative name to `out`, each after a "/"; false for a
// refused name (then `out` is left unspecified). `parts` counts what was added.
// Built by hand rather than with std::filesystem: names are resolved for every
// campaign folder of a list parse, on the frame's thread.
bool appendParts(std::string& out, std::string_view name, std::size_t& parts) {
    parts = 0;
    if (name.find('\0') != std::string_view::npos) return false;
    if (!name.empty() && isSeparator(name.front())) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            // A drive letter ("C:") would make the name absolute on some systems.
            if (parts == 0 && part.size() >= 2 && part[1] == ':') return false;
            if (!out.empty() && out.back() != '/') out += '/';
            out.append(part);
            ++parts;
        }
        start = end + 1;
    }
    return true;
}

StorageFaultHook& faultHook() {
    static StorageFaultHook hook;
    return hook;
}

// True when a test's failing disk fails this step.
bool injected(std::string_view step) {
    if (!faultHook() || !faultHook()(step)) return false;
    errno = EIO;
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = injected("write") ? -1 : ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The name a replacement's temporary file gets: "." + name + ".tmp." + six
// characters of mkstemp.
std::string tempNameFor(const std::string& name) {
    return "." + name + ".tmp.XXXXXX";
}

bool isOurTempName(const std::string& n) {
    if (n.size() < 12 || n[0] != '.') return false;
    std::size_t at = n.size() - 11;
    if (n.compare(at, 5, ".tmp.") != 0) return false;
    for (std::size_t i = at + 5; i < n.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

// Deletes what a crash between mkstemp and rename left behind: only files of
// our own temporary pattern, anywhere under the root.
void removeStaleTemporaries(const fs::path& root) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
        end;
    std::vector<fs::path> stale;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kindEc;
        if (it->is_regular_file(kindEc) && isOurTempName(it->path().filename().string()))
            stale.push_back(it->path());
    }
    for (auto& p : stale) fs::remove(p, ec);
}

// Makes the rename itself durable; failure only weakens that, so it is ignored.
void syncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Directory::Directory(fs::path root, bool writable) : root_(std::move(root)), writable_(writable) {}

bool Directory::isSafeName(std::string_view name) {
    std::string scratch;
    std::size_t parts = 0;
    return appendParts(scratch, name, parts);
}

std::optional<std::string> Directory::pathText(std::string_view name, bool* atRoot) const {
    if (root_.empty()) return std::nullopt;
    std::string path;
    path.reserve(root_.native().size() + name.size() + 1);
    path = root_.native();
    std::size_t parts = 0;
    if (!appendParts(path, name, parts)) return std::nullopt;
    if (atRoot) *atRoot = parts == 0;
    return path;
}

std::optional<fs::path> Directory::resolve(std::string_view name) const {
    auto path = pathText(name);
    if (!path) return std::nullopt;
    return fs::path(std::move(*path));
}

namespace {

// Reads a regular file whole into a byte container (std::string or a byte
// vector), at most maxBytes. False for anything else. A relative path is
// taken from the open folder `at` (AT_FDCWD: the working folder).
template <class Bytes>
bool readInto(int at, const char* path, std::size_t maxBytes, Bytes& bytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::openat(at, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return false;
    // Read straight into the result; one byte of room past the size shows
    // the end without a second pass when the file did not grow.
    const std::size_t room = maxBytes == Directory::kNoLimit ? maxBytes : maxBytes + 1;
    std::size_t size = 0;
    bytes.resize(std::min(static_cast<std::size_t>(st.st_size) + 1, room));
    for (;;) {
        if (size == bytes.size()) {
            // The file grew while it was read; the cap holds all the same.
            if (size > maxBytes) return false;
            bytes.resize(std::min(size * 2 + 16384, room));
        }
        const std::size_t wanted = bytes.size() - size;
        ssize_t n = ::read(fd, bytes.data() + size, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        size += static_cast<std::size_t>(n);
        // A regular file reads short only at its end: no further call is
        // needed to see it (it would cost a system call per small file).
        if (static_cast<std::size_t>(n) < wanted) break;
    }
    if (size > maxBytes) return false;
    bytes.resize(size);
    return true;
}

std::optional<std::string> textOf(int at, const char* path, std::size_t maxBytes) {
    std::string text;
    if (!readInto(at, path, maxBytes, text)) return std::nullopt;
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

// Opens a folder for listing; one that may be searched but not read is
// still opened for looking names up in it, as a path through it would be.
int openFolderAt(int at, const char* path) {
    int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// The entries of an open folder from where its reading stands, sorted by
// name. Read with getdents64 into a buffer on the stack: listings run for
// every campaign folder of a list parse on the frame's thread, and the
// file type usually comes with the entry, so no stat per entry is needed.
std::optional<std::vector<DirEntry>> listOpenFolder(int fd, bool atRoot) {
    alignas(struct dirent64) char buffer[8192];
    std::vector<DirEntry> entries;
    for (;;) {
        ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        std::size_t records = 0;
        for (ssize_t at = 0; at < n; ++records)
            at += reinterpret_cast<const struct dirent64*>(buffer + at)->d_reclen;
        entries.reserve(entries.size() + records);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += e->d_reclen;
            std::string_view entryName = e->d_name;
            if (entryName == "." || entryName == "..") continue;
            if (atRoot && entryName == kTrashFolder) continue;
            bool folder = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
                struct stat st {};
                folder = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            entries.push_back({std::string(entryName), folder});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readRegularFile(const fs::path& path,
                                                         std::size_t maxBytes) {
    std::vector<std::uint8_t> bytes;
    if (!readInto(AT_FDCWD, path.c_str(), maxBytes, bytes)) return std::nullopt;
    return bytes;
}

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::vector<std::uint8_t>> Directory::readBytes(std::string_view name,
                                                              std::size_t maxBytes) const {
    auto p = pathText(name);
    std::vector<std::uint8_t> bytes;
    if (!p || !readInto(AT_FDCWD, p->c_str(), maxBytes, bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> Directory::readText(std::string_view name, std::size_t maxBytes) const {
    auto p = pathText(name);
    if (!p) return std::nullopt;
    return textOf(AT_FDCWD, p->c_str(), maxBytes);
}

bool Directory::exists(std::string_view name) const {
    auto p = pathText(name);
    struct stat st {};
    return p && ::stat(p->c_str(), &st) == 0;
}

bool Directory::isFolder(std::string_view name) const {
    auto p = pathText(name);
    struct stat st {};
    return p && ::stat(p->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<DirEntry>> Directory::list(std::string_view name) const {
    bool atRoot = false;
    auto p = pathText(name, &atRoot);
    if (!p) return std::nullopt;
    int fd = ::open(p->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto entries = listOpenFolder(fd, atRoot);
    ::close(fd);
    return entries;
}

FolderHandle Directory::openFolder(std::string_view name) const {
    bool atRoot = false;
    auto p = pathText(name, &atRoot);
    if (!p) return {};
    int fd = openFolderAt(AT_FDCWD, p->c_str());
    return fd < 0 ? FolderHandle() : FolderHandle(fd, atRoot);
}

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), atRoot_(other.atRoot_), listed_(other.listed_) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        atRoot_ = other.atRoot_;
        listed_ = other.listed_;
    }
    return *this;
}

bool FolderHandle::isPlainName(std::string_view child) {
    if (child.empty() || child == "." || child == "..") return false;
    return std::none_of(child.begin(), child.end(),
                        [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

std::optional<std::vector<DirEntry>> FolderHandle::list() const {
    if (fd_ < 0) return std::nullopt;
    // Reading a folder moves its position to the end; a second listing
    // starts it again from the top.
    if (listed_ && ::lseek(fd_, 0, SEEK_SET) != 0) return std::nullopt;
    listed_ = true;
    return listOpenFolder(fd_, atRoot_);
}

FolderHandle FolderHandle::openFolder(std::string_view child) const {
    if (fd_ < 0 || !isPlainName(child)) return {};
    const std::string name(child);
    int fd = openFolderAt(fd_, name.c_str());
    return fd < 0 ? FolderHandle() : FolderHandle(fd, false);
}

std::optional<std::string> FolderHandle::readText(std::string_view child,
                                                  std::size_t maxBytes) const {
    if (fd_ < 0 || !isPlainName(child)) return std::nullopt;
    const std::string name(child);
    return textOf(fd_, name.c_str(), maxBytes);
}

bool FolderHandle::exists(std::string_view child) const {
    if (fd_ < 0 || !isPlainName(child)) return false;
    const std::string name(child);
    struct stat st {};
    return ::fstatat(fd_, name.c_str(), &st, 0) == 0;
}

bool Directory::writeRaw(std::string_view name, const void* data, std::size_t size) {
    if (!writable_) return false;
    auto p = resolve(name);
    if (!p || *p == root_) return false;
    fs::path folder = p->parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return false;

    std::string tmp = (folder / tempNameFor(p->filename().string())).string();
    int fd = injected("create") ? -1 : ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = writeAll(fd, data, size) && !injected("fsync") && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && !injected("close") && ok;
    if (ok) ok = !injected("rename") && ::rename(tmp.c_str(), p->c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool Directory::writeText(std::string_view name, std::string_view text) {
    return writeRaw(name, text.data(), text.size());
}

bool Directory::writeBytes(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    return writeRaw(name, bytes.data(), bytes.size());
}

bool Directory::createFolder(std::string_view name) {
    if (!writable_) return false;
    auto p = resolve(name);
    if (!p) return false;
    std::error_code ec;
    fs::create_directories(*p, ec);
    return fs::is_directory(*p, ec);
}

bool Directory::remove(std::string_view name) {
    if (!writable_) return false;
    auto p = resolve(name);
    if (!p || *p == root_) return false;
    std::error_code ec;
    fs::remove_all(*p, ec);
    return !fs::exists(fs::symlink_status(*p, ec));
}

void Directory::removeLater(std::string_view name) {
    if (!writable_) return;
    auto p = resolve(name);
    std::error_code ec;
    if (!p || *p == root_ || !fs::exists(fs::symlink_status(*p, ec))) return;
    // Move the entry out of the way now, so the name is free at once and a
    // file written there before the deletion runs is not lost with it.
    fs::path trash = root_ / kTrashFolder;
    fs::create_directories(trash, ec);
    static unsigned counter = 0;
    fs::path moved = trash / (std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::rename(*p, moved, ec);
    if (ec) {
        // Not moved aside: delete now, or a later deletion would take
        // whatever is written under the name meanwhile.
        fs::remove_all(*p, ec);
        return;
    }
    // Removing the whole trash also clears what an interrupted run left.
    auto doRemove = [target = trash] {
        std::error_code ignored;
        fs::remove_all(target, ignored);
    };
    if (Runtime::exists())
        setTimeout(0, doRemove);
    else
        doRemove();
}

bool Directory::rename(std::string_view fromName, std::string_view toName) {
    if (!writable_) return false;
    auto from = resolve(fromName);
    auto to = resolve(toName);
    if (!from || !to || *from == root_ || *to == root_) return false;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(*from, ec)) || fs::exists(fs::symlink_status(*to, ec)))
        return false;
    fs::create_directories(to->parent_path(), ec);
    fs::rename(*from, *to, ec);
    if (ec) return false;
    syncFolder(to->parent_path());
    return true;
}

bool Directory::copyTree(const Directory& from, std::string_view fromName,
                         std::string_view toName) {
    if (!writable_) return false;
    auto src = from.resolve(fromName);
    auto dst = resolve(toName);
    if (!src || !dst) return false;
    std::error_code ec;
    if (fs::is_regular_file(*src, ec)) {
        auto bytes = from.readBytes(fromName);
        return bytes && writeBytes(toName, *bytes);
    }
    if (!fs::is_directory(*src, ec)) return false;

    // Collect first, so a copy into a folder inside the source stays finite.
    std::vector<std::pair<fs::path, bool>> items;  // relative path, is folder
    fs::recursive_directory_iterator it(*src, ec), end;
    if (ec) return false;
    bool ok = true;
    for (; it != end; it.increment(ec)) {
        if (ec) {
            ok = false;
            break;
        }
        std::error_code kindEc;
        items.emplace_back(it->path().lexically_relative(*src), it->is_directory(kindEc));
    }
    if (!createFolder(toName)) return false;
    std::string base = dst->lexically_relative(root_).generic_string();
    std::string srcBase = src->lexically_relative(from.root_).generic_string();
    for (auto& [rel, folder] : items) {
        std::string to = base == "." ? rel.generic_string() : base + "/" + rel.generic_string();
        if (folder) {
            ok = createFolder(to) && ok;
        } else {
            std::string fromRel =
                srcBase == "." ? rel.generic_string() : srcBase + "/" + rel.generic_string();
            auto bytes = from.readBytes(fromRel);
            ok = bytes && writeBytes(to, *bytes) && ok;
        }
    }
    return ok;
}

Storage::Storage(fs::path privateDir, fs::path installDir)
    : Directory(std::move(privateDir), true), install_(std::move(installDir), false) {
    removeStaleTemporaries(root());
}

fs::path Storage::defaultPrivateDir() {
    if (char* p = SDL_GetPrefPath("korvel", "korvel")) {
        fs::path dir(p);
        SDL_free(p);
        return dir;
    }
    return fs::path("storage");
}

fs::path Storage::defaultInstallDir() {
    if (char* p = SDL_GetBasePath()) {
        fs::path dir = fs::path(p) / "data";
        SDL_free(p);
        return dir;
    }
    return fs::path("data");
}

void setStorageFaultHook(StorageFaultHook hook) {
    faultHook() = std::move(hook);
}

Storage& storage() {
    return Runtime::get().service<Storage>();
}

}  // namespace korvel
