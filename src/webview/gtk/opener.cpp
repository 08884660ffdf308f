// The opener plug-in's desktop side: the default handler for URLs and files, and the file
// manager through org.freedesktop.FileManager1 with the folder itself as the fallback.
#include "webview/gtk/services.hpp"

#include <filesystem>
#include <gio/gio.h>

namespace brumo::webview::gtk {
namespace {

// Takes over `error`: the message is copied before the free, because it lives inside the GError. A
// null error is allowed and gives a general text.
std::string take_error(GError* error) {
    std::string text = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) {
        g_error_free(error);
    }
    return text;
}

// `what` only serves the error text: with "folder" a failure reads "failed to open folder: " and
// then GLib's message.
std::expected<void, std::string> launch(const std::string& uri, const std::string& what) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        return std::unexpected("failed to open " + what + ": " + take_error(error));
    }
    return {};
}

// GLib escapes the path (a space becomes %20) and refuses a relative one, which is why reveal
// makes its paths absolute first. The C string it returns belongs to this function, so it is
// copied and then freed.
std::expected<std::string, std::string> file_uri(const std::string& path) {
    GError* error = nullptr;
    char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (uri == nullptr) {
        return std::unexpected("invalid path " + path + ": " + take_error(error));
    }
    std::string text = uri;
    g_free(uri);
    return text;
}

// What the fallback needs once reveal has returned; it travels through the D-Bus call as the
// callback's user data.
struct RevealRequest {
    std::vector<std::string> folders;
};

void open_folders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (auto uri = file_uri(folder)) {
            (void)launch(*uri, "folder");
        }
    }
}

void on_show_items(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the pointer that reveal released, so it is freed on both ways out.
    std::unique_ptr<RevealRequest> request(static_cast<RevealRequest*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        return;
    }
    // A null reply comes with an error set, so it is freed without a check. The call's 5000 ms
    // running out leads here too.
    g_error_free(error);
    // No file manager answers on the session bus: show the folders at least.
    open_folders(request->folders);
}

} // namespace

std::expected<void, std::string> GtkOpener::open_url(const std::string& url) {
    return launch(url, "url " + url);
}

std::expected<void, std::string> GtkOpener::open_path(const std::string& path) {
    std::error_code ec;
    // With `ec` the check does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(path, ec)) {
        return std::unexpected("failed to open path " + path + ": it does not exist");
    }
    auto uri = file_uri(path);
    if (!uri) {
        return std::unexpected(uri.error());
    }
    return launch(*uri, "path " + path);
}

// All or nothing up to the call: the first path that fails ends the method before any folder is
// shown. Success means only that the request went out, since a later failure is handled in
// on_show_items.
std::expected<void, std::string> GtkOpener::reveal(std::span<const std::string> paths) {
    std::vector<std::string> uris;
    auto request = std::make_unique<RevealRequest>();
    for (const std::string& path : paths) {
        // The item as the page named it (a link stays a link), not what it leads to: that is
        // the path the scope admitted.
        std::error_code ec;
        std::filesystem::path absolute;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // existing.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
        } else {
            // lexically_normal works on the text alone and follows no link: "/a/./b/../c" becomes
            // "/a/c", whose folder below is "/a".
            absolute = std::filesystem::absolute(path, ec).lexically_normal();
        }
        if (ec) {
            return std::unexpected("failed to reveal " + path + ": " + ec.message());
        }
        auto uri = file_uri(absolute.string());
        if (!uri) {
            return std::unexpected(uri.error());
        }
        uris.push_back(*uri);
        request->folders.push_back(absolute.parent_path().string());
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_error_free(error);
        open_folders(request->folders);
        return {};
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& uri : uris) {
        g_variant_builder_add(&items, "s", uri.c_str());
    }
    // Answered later; the page does not wait for the file manager.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           5000, nullptr, &on_show_items, request.release());
    // The pending call keeps its own reference to the connection.
    g_object_unref(bus);
    return {};
}

} // namespace brumo::webview::gtk
