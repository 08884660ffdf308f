// The dialog plug-in's GTK side: file choosers and non-modal message boxes, answered from
// their "response" signal so the main loop never nests.
#include "webview/gtk/services.hpp"

#include <filesystem>

namespace brumo::webview::gtk {
namespace {

// Shows file choosers and message boxes without waiting for them: each method builds a dialog,
// connects its "response" signal and returns. The caller's callback travels as the signal's data
// in a small heap object. The response handler takes the callback out, frees that object, destroys
// the dialog and only then calls back. A file choice that is not accepted arrives as an empty
// list, while a message box reports success however it is answered.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const FileFilter& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const std::string& ext : f.extensions) {
            std::string pattern = ext == "*" ? "*" : "*." + ext;
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// Copies each name and frees it on the way; g_slist_free then releases only the list's nodes. No
// selection gives a null list and so an empty result.
std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* it = files; it != nullptr; it = it->next) {
        paths.emplace_back(static_cast<char*>(it->data));
        g_free(it->data);
    }
    g_slist_free(files);
    return paths;
}

// Carries the callback through the signal's untyped pointer. It is made when the signal is
// connected and deleted by the response handler, which therefore may run only once per dialog.
struct Pending {
    std::function<void(DialogUi::Chosen)> done;
};

void on_chooser_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    std::vector<std::string> paths;
    // Cancel, Escape and closing the dialog give other responses and leave the list empty. The
    // paths must be read here, while the chooser still exists.
    if (response == GTK_RESPONSE_ACCEPT) {
        paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
    }
    // Moved out first so that the holder and the dialog are gone before the callback runs; it may
    // then open another dialog at once.
    auto done = std::move(pending->done);
    delete pending;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    done(std::move(paths));
}

// Shared by open() and save(). Without a title, the fallback follows the action. The accept label
// is the only button text that varies, and its response is what on_chooser_response takes as a
// choice.
GtkWidget* new_chooser(GtkWindow* parent, const std::optional<std::string>& title,
                       GtkFileChooserAction action, const char* accept) {
    const char* fallback = action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "Select Folder"
                           : action == GTK_FILE_CHOOSER_ACTION_SAVE        ? "Save File"
                                                                           : "Open File";
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title ? title->c_str() : fallback, parent, action, "_Cancel",
                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // Enter takes what is selected (for a folder chooser: the folder shown).
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    return dialog;
}

} // namespace

void GtkDialogs::open(const OpenDialogOptions& options, std::function<void(Chosen)> done) {
    auto action =
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = new_chooser(parent_, options.title, action, "_Open");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    gtk_file_chooser_set_create_folders(chooser, options.can_create_directories);
    // Keeps the choice to local files, as the result is handed on as file system paths.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (options.default_path) {
        std::error_code ec;
        // The error_code form does not throw; a path that is missing or cannot be read counts as
        // no directory. "/tmp" thus opens that folder, while "/tmp/a.txt" opens /tmp with the file
        // selected.
        if (std::filesystem::is_directory(*options.default_path, ec)) {
            gtk_file_chooser_set_current_folder(chooser, options.default_path->c_str());
        } else {
            gtk_file_chooser_set_filename(chooser, options.default_path->c_str());
        }
    }
    // Filters describe files, so a folder chooser gets none.
    if (!options.directory) {
        add_filters(chooser, options.filters);
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response),
                     new Pending{std::move(done)});
    gtk_widget_show(dialog);
}

void GtkDialogs::save(const SaveDialogOptions& options, std::function<void(Chosen)> done) {
    GtkWidget* dialog = new_chooser(parent_, options.title, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK asks before an existing file is replaced, and the accept response comes only after the
    // user agrees.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, options.can_create_directories);
    if (options.default_path) {
        std::filesystem::path p(*options.default_path);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            gtk_file_chooser_set_current_folder(chooser, p.c_str());
        } else {
            // Folder and name are set apart because the file to save need not exist yet.
            // "/tmp/out.txt" shows /tmp with "out.txt" typed in; a bare "out.txt" has no parent,
            // so only the name is set.
            if (p.has_parent_path()) {
                gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
            }
            gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
        }
    }
    // Filters only narrow the files shown; the chosen name comes back without an extension added.
    add_filters(chooser, options.filters);
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response),
                     new Pending{std::move(done)});
    gtk_widget_show(dialog);
}

namespace {

struct PendingMessage {
    std::function<void(std::expected<void, std::string>)> done;
};

// The response code is ignored: the OK button and closing the box both count as answered. The
// order of clean-up is that of on_chooser_response.
void on_message_response(GtkDialog* dialog, gint, gpointer data) {
    auto* pending = static_cast<PendingMessage*>(data);
    auto done = std::move(pending->done);
    delete pending;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    done({});
}

} // namespace

void GtkDialogs::message(const MessageOptions& options,
                         std::function<void(std::expected<void, std::string>)> done) {
    // Any kind other than error or warning is shown as information.
    GtkMessageType type = options.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                          : options.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                                 : GTK_MESSAGE_INFO;
    // Not modal: the page goes on while the box is open, and several boxes may stand at once.
    GtkWidget* dialog = gtk_message_dialog_new(parent_, GTK_DIALOG_DESTROY_WITH_PARENT, type,
                                               options.ok_label ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK,
                                               "%s", options.message.c_str());
    if (dialog == nullptr) {
        // The one case where the callback runs before message() returns.
        done(std::unexpected(std::string("the message box could not be created")));
        return;
    }
    if (options.ok_label) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), options.ok_label->c_str(), GTK_RESPONSE_OK);
    }
    gtk_window_set_title(GTK_WINDOW(dialog), options.title ? options.title->c_str() : "Brumo");
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response),
                     new PendingMessage{std::move(done)});
    gtk_widget_show(dialog);
}

} // namespace brumo::webview::gtk
