#include "webview/plugins/fs.hpp"

#include "lib/router.hpp"
#include "mp3/json_text.hpp"
#include "platform/platform.hpp"
#include "webview/acl/scope.hpp"
#include "webview/plugins/args.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brumo::webview::plugins {
namespace {

namespace stdfs = std::filesystem;
// The success value as a JSON text, or the refusal.
using Result = std::expected<std::string, std::string>;

std::string os_error(int code) {
    return platform::system_error_text(std::error_code(code, std::system_category()));
}

std::string failed_with(std::string_view what, const std::string& path, std::string_view why) {
    std::string text = "failed to ";
    text += what;
    text += " at path: ";
    text += path;
    text += " with error: ";
    text += why;
    return text;
}

std::string failed(std::string_view what, const std::string& path, int code) {
    return failed_with(what, path, os_error(code));
}

// The path argument, admitted by the call's scopes. Paths relative to a base directory are
// not offered: every scope here is written for absolute paths.
std::expected<std::string, std::string> scoped_path(const PluginCall& call) {
    auto path = string_arg(call, "path");
    if (!path) {
        return path;
    }
    if (!opens_as_checked(*path)) {
        return std::unexpected("forbidden path: " + *path);
    }
    if (auto allowed = acl::check_fs_path(call.scope, *path); !allowed) {
        return std::unexpected(allowed.error());
    }
    const nlohmann::json& options = options_of(call);
    if (options.contains("baseDir") && !options["baseDir"].is_null()) {
        return std::unexpected(std::string("base directories are not supported by this host"));
    }
    if (!stdfs::path(*path).is_absolute()) {
        return std::unexpected("path must be absolute: " + *path);
    }
    return path;
}

// File bytes cross the JSON bridge as an array of numbers; a string stands for its UTF-8 bytes.
std::expected<std::string, std::string> bytes_arg(const PluginCall& call, std::string_view key) {
    auto value = required_arg(call, key);
    if (!value) {
        return std::unexpected(value.error());
    }
    const nlohmann::json& data = **value;
    if (data.is_string()) {
        return data.get<std::string>();
    }
    if (!data.is_array()) {
        return std::unexpected(
            argument_error_text(key, call.command, mp3::invalid_type_message(data, "bytes")));
    }
    std::string bytes;
    bytes.reserve(data.size());
    for (const auto& item : data) {
        if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
            item.get<std::int64_t>() > 255) {
            return std::unexpected(
                argument_error_text(key, call.command, "expected numbers from 0 to 255"));
        }
        bytes.push_back(static_cast<char>(item.get<std::int64_t>()));
    }
    return bytes;
}

// The most read_file sends. Its answer is a JSON list of numbers, up to four bytes of text
// per byte of the file, which the page then holds as an array of numbers: a bigger file does
// not belong on this bridge.
constexpr std::uint64_t max_read_bytes = 16 * 1024 * 1024;

std::string too_large_text() {
    return "the file is larger than " + std::to_string(max_read_bytes / (1024 * 1024)) +
           " MiB, the most this host reads through the bridge";
}

// The bytes as a JSON list of numbers, written straight into one text.
std::string byte_list(std::string_view bytes) {
    static const auto digits = [] {
        std::array<std::string, 256> table;
        for (int i = 0; i < 256; ++i) {
            table[i] = std::to_string(i);
        }
        return table;
    }();
    std::string text;
    text.reserve(bytes.size() * 4 + 2);
    text += '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            text += ',';
        }
        text += digits[static_cast<unsigned char>(bytes[i])];
    }
    text += ']';
    return text;
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

enum class Refusal { System, NotAFileOrFolder };
struct OpenFailure {
    Refusal kind;
    int code = 0;
};

std::string open_failure_text(std::string_view what, const std::string& path, OpenFailure why) {
    return why.kind == Refusal::NotAFileOrFolder
               ? failed_with(what, path, "neither a regular file nor a folder")
               : failed(what, path, why.code);
}

bool file_or_folder(const struct stat& st) {
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// Opens a regular file or a folder and nothing else, never waiting: a FIFO would hold the
// caller until its other end opened, and opening a device can act on the device. What is
// there is looked at first, so that a device is not even opened; the open itself does not
// wait, and what it opened is looked at again, in case the name changed hands in between.
std::expected<Descriptor, OpenFailure> open_file_or_folder(const std::string& path, int flags,
                                                           mode_t mode, struct stat& st) {
    if (::stat(path.c_str(), &st) == 0 && !file_or_folder(st)) {
        return std::unexpected(OpenFailure{Refusal::NotAFileOrFolder});
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::unexpected(OpenFailure{Refusal::System, errno});
    }
    Descriptor opened(fd);
    if (::fstat(fd, &st) != 0) {
        return std::unexpected(OpenFailure{Refusal::System, errno});
    }
    if (!file_or_folder(st)) {
        return std::unexpected(OpenFailure{Refusal::NotAFileOrFolder});
    }
    // Reads and writes of the file then behave as usual.
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) {
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return opened;
}

// A whole regular file of at most max_read_bytes, or the refusal.
std::expected<std::string, std::string> read_bounded(const std::string& path) {
    struct stat st {};
    auto opened = open_file_or_folder(path, O_RDONLY, 0, st);
    if (!opened) {
        return std::unexpected(open_failure_text("read file", path, opened.error()));
    }
    if (S_ISDIR(st.st_mode)) {
        return std::unexpected(failed("read file", path, EISDIR));
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_read_bytes) {
        return std::unexpected(failed_with("read file", path, too_large_text()));
    }
    // Read one byte past the bound: a file that grew since it was measured is refused too.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > max_read_bytes) {
                return std::unexpected(failed_with("read file", path, too_large_text()));
            }
            bytes.resize(std::min<std::uint64_t>(bytes.size() * 2, max_read_bytes + 1));
        }
        ssize_t n = ::read(opened->get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::unexpected(failed("read file", path, errno));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

int open_flags(const nlohmann::json& options, bool for_write_file) {
    bool read = optional_bool(options, "read", !for_write_file);
    bool append = optional_bool(options, "append", false);
    bool write = optional_bool(options, "write", for_write_file) || append;
    bool truncate = optional_bool(options, "truncate", for_write_file && !append);
    bool create = optional_bool(options, "create", for_write_file);
    bool create_new = optional_bool(options, "createNew", false);
    int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (append) {
        flags |= O_APPEND;
    }
    if (truncate && write) {
        flags |= O_TRUNC;
    }
    if (create_new) {
        flags |= O_CREAT | O_EXCL;
    } else if (create) {
        flags |= O_CREAT;
    }
    return flags;
}

mode_t open_mode(const nlohmann::json& options) {
    if (options.contains("mode") && options["mode"].is_number_unsigned()) {
        return static_cast<mode_t>(options["mode"].get<std::uint64_t>() & 07777);
    }
    return 0666;
}

// ---- remove ----------------------------------------------------------------------------

// "/a/link/", "/a/link/." and "/a/link/./" name "/a/link" itself. Left as they are, the
// system would resolve a link there to the folder it leads to, and a removal would empty
// that folder instead of removing the link.
std::string naming_itself(std::string path) {
    for (;;) {
        if (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        } else if (path.size() > 1 && path.ends_with("/.")) {
            path.pop_back();
        } else {
            return path;
        }
    }
}

// Removes `name` in the open folder `parent`, a folder with everything in it; a link is
// removed as a link, never followed. Every folder is opened without following a link, so
// a folder swapped for a link meanwhile is not entered either. Goes on past failures;
// the result is the first one's error code (0: all removed).
int remove_tree_at(int parent, const std::string& name) {
    int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            // No longer a folder: a link or a file now stands there.
            return ::unlinkat(parent, name.c_str(), 0) == 0 ? 0 : errno;
        }
        return errno;
    }
    Descriptor folder(fd);
    struct Entry {
        std::string name;
        bool folder;
    };
    std::vector<Entry> entries;
    {
        int listing = ::dup(fd);
        DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
        if (dir == nullptr) {
            int code = errno;
            if (listing >= 0) {
                ::close(listing);
            }
            return code;
        }
        while (dirent* entry = ::readdir(dir)) {
            std::string child = entry->d_name;
            if (child == "." || child == "..") {
                continue;
            }
            bool is_folder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                is_folder = ::fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISDIR(st.st_mode);
            }
            entries.push_back({std::move(child), is_folder});
        }
        ::closedir(dir);
    }
    int first = 0;
    for (const Entry& entry : entries) {
        int code = entry.folder                                 ? remove_tree_at(fd, entry.name)
                   : ::unlinkat(fd, entry.name.c_str(), 0) == 0 ? 0
                                                                : errno;
        if (first == 0) {
            first = code;
        }
    }
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && first == 0) {
        first = errno;
    }
    return first;
}

// Removes what `path` names: a file or a link (never what it leads to), an empty folder, or
// with `recursive` a folder with everything below it. 0 or the first failure's error code.
int remove_path(const std::string& page_path, bool recursive) {
    std::string path = naming_itself(page_path);
    std::size_t slash = path.rfind('/');
    std::string parent_path = slash == 0 ? "/" : path.substr(0, slash);
    std::string name = path.substr(slash + 1);
    if (name.empty()) {
        // The root folder: nothing names it in a parent.
        name = ".";
    }
    int fd = ::open(parent_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    Descriptor parent(fd);
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::unlinkat(fd, name.c_str(), 0) == 0 ? 0 : errno;
    }
    if (!recursive) {
        return ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
    }
    return remove_tree_at(fd, name);
}

// ---- the plug-in -----------------------------------------------------------------------

// Calls on one open file run one at a time in the order they came (run_on_workers keeps them
// in their resource's order), so its writes need no lock of their own.
class OpenFile final : public Resource {
  public:
    explicit OpenFile(platform::File file) : file_(std::move(file)) {}
    std::expected<void, std::error_code> write(std::string_view bytes) {
        return file_.append(as_bytes(bytes));
    }

  private:
    platform::File file_;
};

class FileSystem {
  public:
    std::expected<void, std::string> setup(Services& services) {
        resources_ = services.resources;
        workers_ = services.workers;
        return {};
    }

    Workers* workers() const { return workers_; }

    void answer(const PluginCall& call) {
        Result result = run(call);
        if (result) {
            call.reply(true, std::move(*result));
        } else {
            call.reject(result.error());
        }
    }

  private:
    Result run(const PluginCall& call) {
        const std::string& c = call.command;
        if (c == "write") {
            return write(call);
        }
        static constexpr std::string_view with_path[] = {
            "read_file", "read_text_file", "write_file", "remove",
            "exists",    "mkdir",          "read_dir",   "open"};
        if (std::find(std::begin(with_path), std::end(with_path), c) == std::end(with_path)) {
            // Say so before asking for a path the command may not even take.
            return std::unexpected(not_implemented_text(call.key));
        }
        auto path = scoped_path(call);
        if (!path) {
            return std::unexpected(path.error());
        }
        if (c == "read_file") {
            auto bytes = read_bounded(*path);
            if (!bytes) {
                return std::unexpected(bytes.error());
            }
            return byte_list(*bytes);
        }
        if (c == "read_text_file") {
            auto text = read_bounded(*path);
            if (!text) {
                return std::unexpected(text.error());
            }
            return json_string(*text);
        }
        if (c == "write_file") {
            return write_file(call, *path);
        }
        if (c == "remove") {
            int code = remove_path(*path, optional_bool(options_of(call), "recursive", false));
            if (code != 0) {
                return std::unexpected(failed("remove", *path, code));
            }
            return std::string("null");
        }
        if (c == "exists") {
            std::error_code ec;
            return json_text(stdfs::exists(stdfs::symlink_status(*path, ec)));
        }
        if (c == "mkdir") {
            return mkdir(call, *path);
        }
        if (c == "read_dir") {
            return read_dir(*path);
        }
        if (c == "open") {
            return open(call, *path);
        }
        return std::unexpected(not_implemented_text(call.key));
    }

    static Result write_file(const PluginCall& call, const std::string& path) {
        auto data = bytes_arg(call, "data");
        if (!data) {
            return std::unexpected(data.error());
        }
        const nlohmann::json& options = options_of(call);
        struct stat st {};
        auto file = open_file_or_folder(path, open_flags(options, true), open_mode(options), st);
        if (!file) {
            return std::unexpected(open_failure_text("open file", path, file.error()));
        }
        if (auto written = platform::File::adopt(file->release()).append(as_bytes(*data));
            !written) {
            return std::unexpected(failed("write file", path, written.error().value()));
        }
        return std::string("null");
    }

    static Result mkdir(const PluginCall& call, const std::string& path) {
        std::error_code ec;
        if (optional_bool(options_of(call), "recursive", false)) {
            stdfs::create_directories(path, ec);
        } else if (::mkdir(path.c_str(), open_mode(options_of(call)) | 0111) != 0) {
            ec = std::error_code(errno, std::system_category());
        }
        if (ec) {
            return std::unexpected(failed("create directory", path, ec.value()));
        }
        return std::string("null");
    }

    static Result read_dir(const std::string& path) {
        std::error_code ec;
        nlohmann::json list = nlohmann::json::array();
        for (stdfs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            auto status = it->symlink_status(type_ec);
            list.push_back({{"name", it->path().filename().string()},
                            {"isDirectory", stdfs::is_directory(status)},
                            {"isFile", stdfs::is_regular_file(status)},
                            {"isSymlink", stdfs::is_symlink(status)}});
        }
        if (ec) {
            return std::unexpected(failed("read directory", path, ec.value()));
        }
        return json_text(list);
    }

    Result open(const PluginCall& call, const std::string& path) {
        if (resources_ == nullptr) {
            return std::unexpected(not_implemented_text(call.key));
        }
        // Refused before anything is opened; add() below holds the bound for calls that
        // raced here side by side.
        if (resources_->full()) {
            return std::unexpected(too_many_resources_text(resources_->capacity()));
        }
        const nlohmann::json& options = options_of(call);
        struct stat st {};
        auto file = open_file_or_folder(path, open_flags(options, false), open_mode(options), st);
        if (!file) {
            return std::unexpected(open_failure_text("open file", path, file.error()));
        }
        auto id =
            resources_->add(std::make_shared<OpenFile>(platform::File::adopt(file->release())));
        if (!id) {
            return std::unexpected(too_many_resources_text(resources_->capacity()));
        }
        return std::to_string(*id);
    }

    Result write(const PluginCall& call) {
        auto rid = required_arg(call, "rid");
        if (!rid) {
            return std::unexpected(rid.error());
        }
        std::shared_ptr<OpenFile> file;
        if (auto id = resource_id(**rid); resources_ != nullptr && id) {
            file = std::dynamic_pointer_cast<OpenFile>(resources_->get(*id));
        }
        if (!file) {
            return std::unexpected(invalid_resource_text(**rid));
        }
        auto data = bytes_arg(call, "data");
        if (!data) {
            return std::unexpected(data.error());
        }
        if (auto written = file->write(*data); !written) {
            return std::unexpected("failed to write: " +
                                   platform::system_error_text(written.error()));
        }
        return std::to_string(data->size());
    }

    ResourceTable* resources_ = nullptr;
    Workers* workers_ = nullptr;
};

} // namespace

std::expected<std::unique_ptr<Plugin>, std::string> fs_init(std::string name) {
    auto state = std::make_shared<FileSystem>();
    return PluginBuilder(std::move(name))
        .invoke_handler([state](PluginCall call) {
            // Every command touches the file system, which may take any time (a slow disk, a
            // large file): none of them runs on the thread that delivered it. Calls on one open
            // file keep their order there.
            run_on_workers(state->workers(), std::move(call),
                           [state](const PluginCall& c) { state->answer(c); });
        })
        .setup([state](Services& services) { return state->setup(services); })
        .on_event([](RunEvent) {
            // Nothing to keep or release: open files go with their resource table.
        })
        .build();
}

} // namespace brumo::webview::plugins
