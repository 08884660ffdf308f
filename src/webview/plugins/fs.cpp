#include "webview/plugins/fs.hpp"

#include "lib/router.hpp"
#include "mp3/json_text.hpp"
#include "platform/platform.hpp"
#include "webview/acl/scope.hpp"
#include "webview/plugins/args.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace brumo::webview::plugins {
namespace {

namespace stdfs = std::filesystem;
using Result = std::expected<nlohmann::json, std::string>;

std::string os_error(int code) {
    return platform::system_error_text(std::error_code(code, std::system_category()));
}

std::string failed(std::string_view what, const std::string& path, int code) {
    std::string text = "failed to ";
    text += what;
    text += " at path: ";
    text += path;
    text += " with error: ";
    text += os_error(code);
    return text;
}

const nlohmann::json& options_of(const PluginCall& call) {
    static const nlohmann::json none = nlohmann::json::object();
    if (call.args.is_object()) {
        if (auto it = call.args.find("options"); it != call.args.end() && it->is_object()) {
            return *it;
        }
    }
    return none;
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

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int open_flags(const nlohmann::json& options, bool for_write_file) {
    bool read = optional_bool(options, "read", !for_write_file);
    bool append = optional_bool(options, "append", false);
    bool write = optional_bool(options, "write", for_write_file) || append;
    bool truncate = optional_bool(options, "truncate", for_write_file && !append);
    bool create = optional_bool(options, "create", for_write_file);
    bool create_new = optional_bool(options, "createNew", false);
    int flags = O_CLOEXEC;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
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

class OpenFile final : public Resource {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() override { ::close(fd_); }
    int fd() const { return fd_; }

  private:
    int fd_;
};

class FileSystem {
  public:
    std::expected<void, std::string> setup(Services& services) {
        resources_ = services.resources;
        return {};
    }

    void invoke(const PluginCall& call) {
        Result result = run(call);
        if (result) {
            call.resolve(*result);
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
            return read_file(*path);
        }
        if (c == "read_text_file") {
            auto text = platform::read_whole_file(*path);
            if (!text) {
                return std::unexpected(failed("read file", *path, text.error().value()));
            }
            return nlohmann::json(*text);
        }
        if (c == "write_file") {
            return write_file(call, *path);
        }
        if (c == "remove") {
            return remove(call, *path);
        }
        if (c == "exists") {
            std::error_code ec;
            return stdfs::exists(stdfs::symlink_status(*path, ec));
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

    static Result read_file(const std::string& path) {
        auto bytes = platform::read_whole_file(path);
        if (!bytes) {
            return std::unexpected(failed("read file", path, bytes.error().value()));
        }
        nlohmann::json list = nlohmann::json::array();
        for (unsigned char b : *bytes) {
            list.push_back(b);
        }
        return list;
    }

    static Result write_file(const PluginCall& call, const std::string& path) {
        auto data = bytes_arg(call, "data");
        if (!data) {
            return std::unexpected(data.error());
        }
        const nlohmann::json& options = options_of(call);
        int fd = ::open(path.c_str(), open_flags(options, true), open_mode(options));
        if (fd < 0) {
            return std::unexpected(failed("open file", path, errno));
        }
        bool written = write_all(fd, *data);
        int code = errno;
        ::close(fd);
        if (!written) {
            return std::unexpected(failed("write file", path, code));
        }
        return nullptr;
    }

    static Result remove(const PluginCall& call, const std::string& path) {
        std::error_code ec;
        if (optional_bool(options_of(call), "recursive", false)) {
            stdfs::remove_all(path, ec);
        } else if (!stdfs::remove(path, ec) && !ec) {
            ec = std::error_code(ENOENT, std::system_category());
        }
        if (ec) {
            return std::unexpected(failed("remove", path, ec.value()));
        }
        return nullptr;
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
        return nullptr;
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
        return list;
    }

    Result open(const PluginCall& call, const std::string& path) {
        if (resources_ == nullptr) {
            return std::unexpected(not_implemented_text(call.key));
        }
        const nlohmann::json& options = options_of(call);
        int fd = ::open(path.c_str(), open_flags(options, false), open_mode(options));
        if (fd < 0) {
            return std::unexpected(failed("open file", path, errno));
        }
        return resources_->add(std::make_shared<OpenFile>(fd));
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
            return std::unexpected("resource id " + json_text(**rid) + " is invalid");
        }
        auto data = bytes_arg(call, "data");
        if (!data) {
            return std::unexpected(data.error());
        }
        if (!write_all(file->fd(), *data)) {
            return std::unexpected("failed to write: " + os_error(errno));
        }
        return data->size();
    }

    ResourceTable* resources_ = nullptr;
};

} // namespace

std::expected<std::unique_ptr<Plugin>, std::string> fs_init(std::string name) {
    auto state = std::make_shared<FileSystem>();
    return PluginBuilder(std::move(name))
        .invoke_handler([state](PluginCall call) { state->invoke(call); })
        .setup([state](Services& services) { return state->setup(services); })
        .on_event([](RunEvent) {
            // Nothing to keep or release: open files go with their resource table.
        })
        .build();
}

} // namespace brumo::webview::plugins
