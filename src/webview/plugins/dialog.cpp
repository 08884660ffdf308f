/*
 * Turns the page's dialog calls into requests to the host's dialog service, and the outcomes back
 * into JSON replies. Options are read leniently into plain structs, then handed over with a
 * callback that holds a copy of the call's reply. Once the service has taken a request, that
 * callback alone answers the call. The only argument that can get a call refused here is the text
 * of a message.
 */
#include "webview/plugins/dialog.hpp"

#include "webview/plugins/args.hpp"

namespace brumo::webview::plugins {
namespace {

std::vector<FileFilter> filters_from_json(const nlohmann::json& options) {
    std::vector<FileFilter> filters;
    // The contains test comes first because operator[] on a const object must not be asked for a
    // missing key.
    if (!options.is_object() || !options.contains("filters") || !options["filters"].is_array()) {
        return filters;
    }
    for (const auto& entry : options["filters"]) {
        FileFilter filter;
        filter.name = optional_string(entry, "name").value_or("");
        if (entry.is_object() && entry.contains("extensions") && entry["extensions"].is_array()) {
            for (const auto& ext : entry["extensions"]) {
                if (ext.is_string()) {
                    filter.extensions.push_back(ext.get<std::string>());
                }
            }
        }
        // Pushed even when the entry holds nothing usable:
        // [{"name":"Audio","extensions":["mp3",7]},5] gives Audio with mp3 alone, then a filter
        // with an empty name and no extensions.
        filters.push_back(std::move(filter));
    }
    return filters;
}

// An absent kind compares unequal to both texts, so it ends as Info, like any unknown word.
MessageKind kind_from_text(const std::optional<std::string>& kind) {
    if (kind == "warning") {
        return MessageKind::Warning;
    }
    if (kind == "error") {
        return MessageKind::Error;
    }
    return MessageKind::Info;
}

class DialogPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "dialog"; }

    std::expected<void, std::string> setup(Services& services) override {
        ui_ = services.dialog;
        return {};
    }

    void invoke(PluginCall call) override {
        // Tested once here so that the three handlers can use ui_ directly. Other commands get the
        // not-implemented text, with or without a dialog service.
        if (ui_ == nullptr &&
            (call.command == "open" || call.command == "save" || call.command == "message")) {
            call.reject("this host shows no dialogs");
            return;
        }
        if (call.command == "open") {
            open(std::move(call));
        } else if (call.command == "save") {
            save(std::move(call));
        } else if (call.command == "message") {
            message(std::move(call));
        } else {
            call.reject(not_implemented_text(call.key));
        }
    }

  private:
    void open(PluginCall call) {
        OpenDialogOptions options = open_options_from_json(options_of(call));
        bool multiple = options.multiple;
        // The callback takes the reply and the multiple flag by value, so it does not depend on
        // call, which ends with this method.
        Reply reply = call.reply;
        ui_->open(options, [reply, multiple](DialogUi::Chosen chosen) {
            if (!chosen) {
                // Success with nothing chosen answers null, not an error, and this branch keeps
                // front() below from an empty list.
                reply(false, json_string(chosen.error()));
            } else if (chosen->empty()) {
                reply(true, "null");
            } else if (multiple) {
                // With multiple set even one choice goes out as a list, ["/a"], where a single
                // chooser answers "/a".
                reply(true, json_text(nlohmann::json(*chosen)));
            } else {
                reply(true, json_string(chosen->front()));
            }
        });
    }

    void save(PluginCall call) {
        Reply reply = call.reply;
        ui_->save(save_options_from_json(options_of(call)), [reply](DialogUi::Chosen chosen) {
            if (!chosen) {
                reply(false, json_string(chosen.error()));
            } else if (chosen->empty()) {
                reply(true, "null");
            } else {
                reply(true, json_string(chosen->front()));
            }
        });
    }

    void message(PluginCall call) {
        auto text = string_arg(call, "message");
        if (!text) {
            call.reject(text.error());
            return;
        }
        MessageOptions options;
        options.message = std::move(*text);
        // Title, kind and button label are read from the arguments themselves, not from an options
        // object as in open and save.
        options.title = optional_string(call.args, "title");
        options.kind = kind_from_text(optional_string(call.args, "kind"));
        options.ok_label = optional_string(call.args, "okButtonLabel");
        Reply reply = call.reply;
        ui_->message(options, [reply](std::expected<void, std::string> shown) {
            if (shown) {
                // The answer is this fixed word, whatever label the page gave the button.
                reply(true, json_string("Ok"));
            } else {
                reply(false, json_string(shown.error()));
            }
        });
    }

    DialogUi* ui_ = nullptr;
};

} // namespace

OpenDialogOptions open_options_from_json(const nlohmann::json& options) {
    OpenDialogOptions result;
    result.title = optional_string(options, "title");
    result.default_path = optional_string(options, "defaultPath");
    result.filters = filters_from_json(options);
    result.directory = optional_bool(options, "directory", false);
    result.multiple = optional_bool(options, "multiple", false);
    result.recursive = optional_bool(options, "recursive", false);
    // Unlike the switches above, this one is on unless the page sends false; a value that is not a
    // boolean leaves it on.
    result.can_create_directories = optional_bool(options, "canCreateDirectories", true);
    return result;
}

SaveDialogOptions save_options_from_json(const nlohmann::json& options) {
    SaveDialogOptions result;
    result.title = optional_string(options, "title");
    result.default_path = optional_string(options, "defaultPath");
    result.filters = filters_from_json(options);
    result.can_create_directories = optional_bool(options, "canCreateDirectories", true);
    return result;
}

std::unique_ptr<Plugin> dialog_init() {
    return std::make_unique<DialogPlugin>();
}

} // namespace brumo::webview::plugins
