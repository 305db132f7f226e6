#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// One entry of a folder listing.
struct DirEntry {
    std::string name;  // the entry's own name, no folder part
    bool isFolder = false;
    bool operator==(const DirEntry&) const = default;
};

class FolderHandle;

// A folder on disk addressed by relative names ("PromotionNew/Self/key.txt").
// Names come partly from outside (server replies, list files), so an absolute
// name or one with a ".." part is refused: reads give nothing, writes fail.
// Both "/" and "\" separate parts. The empty name (or ".") is the root itself.
// A directory with an empty root holds nothing: every name is refused.
// Nothing here throws; every failure is a false or an empty optional.
class Directory {
  public:
    Directory(std::filesystem::path root, bool writable);

    const std::filesystem::path& root() const { return root_; }
    bool writable() const { return writable_; }

    // The file's whole text; a leading UTF-8 byte-order mark is dropped.
    // Nothing when the name is refused, absent, not a regular file (a folder,
    // a FIFO, a device), unreadable, or larger than maxBytes.
    std::optional<std::string> readText(std::string_view name,
                                        std::size_t maxBytes = kNoLimit) const;
    std::optional<std::vector<std::uint8_t>> readBytes(std::string_view name,
                                                       std::size_t maxBytes = kNoLimit) const;
    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

    bool exists(std::string_view name) const;
    bool isFolder(std::string_view name) const;
    // The folder's entries sorted by name (byte order); nothing when the name
    // is not a readable folder.
    std::optional<std::vector<DirEntry>> list(std::string_view name) const;
    // The folder held open, for reading many names inside it; an empty
    // handle when the name is refused or is not a folder that can be opened.
    FolderHandle openFolder(std::string_view name) const;

    // Replaces the file whole: the bytes go to a temporary file in the same
    // folder, are flushed to disk, and the temporary is renamed over the
    // target, so a crash leaves either the old or the new content. Missing
    // folders on the path are created. False on any failure (and always for
    // a read-only directory).
    bool writeText(std::string_view name, std::string_view text);
    bool writeBytes(std::string_view name, const std::vector<std::uint8_t>& bytes);

    // Creates the folder and any missing parents; true when it exists after.
    bool createFolder(std::string_view name);

    // Deletes a file, or a folder with all it holds. True when nothing is
    // left under the name. The root itself is never deleted.
    bool remove(std::string_view name);

    // Starts deleting a file or a tree and returns at once. The name is free
    // when it returns (the entry is moved aside into a hidden folder of the
    // root), so something written there at once is kept; the deletion itself
    // runs on a later frame (0 ms timer) when a runtime exists, else right
    // away. Errors are ignored.
    void removeLater(std::string_view name);

    // Moves a file or folder to a name that is free, creating the target's
    // missing parent folders; one rename on disk, so the entry appears whole
    // or not at all. False on failure or when the target exists.
    bool rename(std::string_view fromName, std::string_view toName);

    // Copies the file or the whole tree `fromName` of `from` to `toName` here,
    // creating folders as needed and overwriting files of the same name.
    // Files already here that the source lacks are kept.
    bool copyTree(const Directory& from, std::string_view fromName, std::string_view toName);

    // Absolute path of a name, or nothing when the name is refused.
    std::optional<std::filesystem::path> resolve(std::string_view name) const;

    // True when the name is relative and has no ".." part.
    static bool isSafeName(std::string_view name);

  private:
    bool writeRaw(std::string_view name, const void* data, std::size_t size);
    // resolve() as one string; `atRoot` tells whether the name is the root.
    std::optional<std::string> pathText(std::string_view name, bool* atRoot = nullptr) const;

    std::filesystem::path root_;
    bool writable_;
};

// A folder held open, so that names inside it are looked up from it rather
// than walked from the root each time: a list parse reads several entries of
// each of hundreds of campaign folders on the frame's thread. A name given to
// it is one plain entry name (no separator, not "." or "..", not empty, no
// NUL); any other is refused as Directory refuses a name. Reads keep
// Directory's rules. Move-only; the folder is closed when the handle goes.
// An empty handle (nothing could be opened) holds nothing: every read gives
// nothing.
class FolderHandle {
  public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    explicit operator bool() const { return fd_ >= 0; }

    // As Directory::list of this folder (the storage root's hidden folder
    // left out too); nothing when the folder may be searched but not read.
    std::optional<std::vector<DirEntry>> list() const;
    FolderHandle openFolder(std::string_view child) const;
    std::optional<std::string> readText(std::string_view child,
                                        std::size_t maxBytes = Directory::kNoLimit) const;
    bool exists(std::string_view child) const;

    static bool isPlainName(std::string_view child);

  private:
    friend class Directory;
    FolderHandle(int fd, bool atRoot) : fd_(fd), atRoot_(atRoot) {}

    int fd_ = -1;
    bool atRoot_ = false;
    mutable bool listed_ = false;  // a further listing starts from the top again
};

// The whole content of a regular file, read without ever blocking on what is
// not one (a FIFO or device in place of a file gives nothing at once). Nothing
// too when it is larger than maxBytes or a read fails.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path,
                                                         std::size_t maxBytes);
// True when the path names a regular file (checked without opening it), so a
// library that opens paths itself is never handed a FIFO.
bool isRegularFile(const std::filesystem::path& path);

// The app's private storage directory (writable, per user) with the read-only
// install directory beside it. Installed on the Runtime as a service. Opening
// it removes the temporary files of replacements that a crash cut short.
class Storage : public Directory {
  public:
    Storage(std::filesystem::path privateDir, std::filesystem::path installDir);
    // Storage without folders: reads give nothing and writes fail. A runtime
    // starts with it until the game installs its own.
    static Storage nowhere() { return Storage({}, {}); }

    Directory& install() { return install_; }
    const Directory& install() const { return install_; }

    // Copies a file or tree of the install directory into private storage.
    bool copyFromInstall(std::string_view installName, std::string_view privateName) {
        return copyTree(install_, installName, privateName);
    }

    // The per-user preference folder (SDL_GetPrefPath), or "storage" in the
    // working folder when the system gives none.
    static std::filesystem::path defaultPrivateDir();
    // "data" beside the executable (SDL_GetBasePath), or "data" in the
    // working folder.
    static std::filesystem::path defaultInstallDir();

  private:
    Directory install_;
};

// A test's failing disk: when set, it is asked before each step of a
// replacement ("create", "write", "fsync", "close", "rename") and a true answer
// makes that step fail as the system call would. Never set in the game.
using StorageFaultHook = std::function<bool(std::string_view step)>;
void setStorageFaultHook(StorageFaultHook hook);

// The running runtime's storage service.
Storage& storage();

}  // namespace korvel
