#include "lib/router.hpp"

#include "lib/panic.hpp"
#include "log/crash_log.hpp"
#include "mp3/commands.hpp"
#include "mp3/json_text.hpp"

#include <array>
#include <exception>
#include <source_location>
#include <string_view>

namespace brumo {

using nlohmann::json;

Resolver::Resolver(std::function<void(bool ok, std::string json)> answer)
    : answer_(std::move(answer)) {}

void Resolver::resolve(std::string json_text) {
    if (answered_) {
        return;
    }
    answered_ = true;
    if (answer_) {
        answer_(true, std::move(json_text));
    }
}

void Resolver::reject(std::string json_text) {
    if (answered_) {
        return;
    }
    answered_ = true;
    if (answer_) {
        answer_(false, std::move(json_text));
    }
}

std::string command_not_found_text(std::string_view name) {
    std::string out = "Command ";
    out += name;
    out += " not found";
    return out;
}

std::string argument_error_text(std::string_view key, std::string_view command,
                                std::string_view reason) {
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += command;
    out += "`: ";
    out += reason;
    return out;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
    std::string out = "command ";
    out += command;
    out += " missing required key ";
    out += key;
    return out;
}

namespace {

// --- argument texts --------------------------------------------------------------------------

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
    std::string out = "command ";
    out += command;
    out += " expected a value for key ";
    out += key;
    out += " but the IPC call used a bytes payload";
    return out;
}

// The value under `key`, or the whole argument-error text.
std::expected<json*, std::string> find_argument(CommandRequest& request, std::string_view key) {
    if (std::holds_alternative<std::vector<std::uint8_t>>(request.payload)) {
        return std::unexpected(
            argument_error_text(key, request.name, bytes_payload_reason(request.name, key)));
    }
    auto& object = std::get<json>(request.payload);
    if (object.is_object()) {
        auto& members = object.get_ref<json::object_t&>();
        if (auto it = members.find(std::string(key)); it != members.end()) {
            return &it->second;
        }
    }
    return std::unexpected(
        argument_error_text(key, request.name, missing_key_reason(request.name, key)));
}

// A string argument, taken out of the payload.
std::expected<std::string, std::string> string_argument(CommandRequest& request,
                                                        std::string_view key) {
    auto found = find_argument(request, key);
    if (!found) {
        return std::unexpected(std::move(found.error()));
    }
    json& value = **found;
    if (!value.is_string()) {
        return std::unexpected(
            argument_error_text(key, request.name, mp3::invalid_type_message(value, "a string")));
    }
    return std::move(value.get_ref<std::string&>());
}

// --- answers ---------------------------------------------------------------------------------

void answer_error(CommandRequest& request, const std::string& text) {
    request.resolver.reject(mp3::json_string(text));
}

void answer(CommandRequest& request, const std::expected<void, mp3::CommandError>& result) {
    if (result) {
        request.resolver.resolve("null");
    } else {
        answer_error(request, result.error());
    }
}

void answer(CommandRequest& request, const std::expected<std::string, mp3::CommandError>& result) {
    if (result) {
        request.resolver.resolve(mp3::json_string(*result));
    } else {
        answer_error(request, result.error());
    }
}

void answer(CommandRequest& request,
            const std::expected<std::optional<std::string>, mp3::CommandError>& result) {
    if (!result) {
        answer_error(request, result.error());
    } else if (*result) {
        request.resolver.resolve(mp3::json_string(**result));
    } else {
        request.resolver.resolve("null");
    }
}

void answer(CommandRequest& request,
            std::expected<std::vector<mp3::Mp3Metadata>, mp3::CommandError>&& result) {
    if (!result) {
        answer_error(request, result.error());
        return;
    }
    auto body = mp3::mp3_metadata_list_response(std::move(*result));
    if (body) {
        request.resolver.resolve(std::move(*body));
    } else {
        answer_error(request, body.error());
    }
}

// Reads the arguments in table order, stopping at the first that fails; the body runs only when
// all were read.
#define BRUMO_ARG(var, key)                                                                        \
    auto var = string_argument(request, key);                                                      \
    if (!var) {                                                                                    \
        answer_error(request, var.error());                                                        \
        return;                                                                                    \
    }

void run_get_mp3_metadata(CommandRequest& request) {
    BRUMO_ARG(dir_path, "dirPath");
    answer(request, mp3::get_mp3_metadata(std::move(*dir_path)));
}

void run_get_mp3_artwork(CommandRequest& request) {
    BRUMO_ARG(path, "path");
    answer(request, mp3::get_mp3_artwork(std::move(*path)));
}

void run_update_mp3_metadata(CommandRequest& request) {
    BRUMO_ARG(path, "path");
    auto metadata = mp3_metadata_from_command_arg(request);
    if (!metadata) {
        answer_error(request, metadata.error());
        return;
    }
    answer(request, mp3::update_mp3_metadata(std::move(*path), std::move(*metadata)));
}

void run_organize_mp3(CommandRequest& request) {
    BRUMO_ARG(path, "path");
    BRUMO_ARG(rule, "rule");
    answer(request, mp3::organize_mp3(std::move(*path), std::move(*rule)));
}

void run_read_audio_file(CommandRequest& request) {
    BRUMO_ARG(path, "path");
    answer(request, mp3::read_audio_file(std::move(*path)));
}

void run_delete_mp3(CommandRequest& request) {
    BRUMO_ARG(path, "path");
    answer(request, mp3::delete_mp3(std::move(*path)));
}

void run_rename_mp3_file(CommandRequest& request) {
    BRUMO_ARG(path, "path");
    BRUMO_ARG(new_name, "newName");
    answer(request, mp3::rename_mp3_file(std::move(*path), std::move(*new_name)));
}

void run_log_to_file(CommandRequest& request) {
    BRUMO_ARG(msg, "msg");
    std::string entry = "FRONTEND: ";
    entry += *msg;
    msg->clear();
    append_crash_log(entry);
    request.resolver.resolve("null");
}

#undef BRUMO_ARG

struct Command {
    std::string_view name;
    void (*run)(CommandRequest&);
};

constexpr std::array<Command, 8> commands = {{
    {"delete_mp3", run_delete_mp3},                   // 10
    {"log_to_file", run_log_to_file},                 // 11
    {"organize_mp3", run_organize_mp3},               // 12
    {"get_mp3_artwork", run_get_mp3_artwork},         // 15
    {"read_audio_file", run_read_audio_file},         // 15
    {"rename_mp3_file", run_rename_mp3_file},         // 15
    {"get_mp3_metadata", run_get_mp3_metadata},       // 16
    {"update_mp3_metadata", run_update_mp3_metadata}, // 19
}};

// Exact, case-sensitive match; the length picks the candidates, so at most three names are
// compared and nothing is allocated.
const Command* find_command(std::string_view name) {
    std::size_t first = 0, count = 0;
    switch (name.size()) {
    case 10:
        first = 0, count = 1;
        break;
    case 11:
        first = 1, count = 1;
        break;
    case 12:
        first = 2, count = 1;
        break;
    case 15:
        first = 3, count = 3;
        break;
    case 16:
        first = 6, count = 1;
        break;
    case 19:
        first = 7, count = 1;
        break;
    default:
        return nullptr;
    }
    for (std::size_t i = first; i < first + count; ++i) {
        if (commands[i].name == name) {
            return &commands[i];
        }
    }
    return nullptr;
}

// A body that throws has a bug; the page's call is still answered and the log keeps a trace.
void report_unexpected(CommandRequest& request, std::string_view what,
                       std::source_location where = std::source_location::current()) {
    std::string entry = "PANIC: panicked at ";
    entry += where.file_name();
    entry += ':';
    entry += std::to_string(where.line());
    entry += ':';
    entry += std::to_string(where.column());
    entry += ":\ncommand ";
    entry += request.name;
    entry += " failed: ";
    entry += what;
    append_crash_log(entry);
    std::string text = "command ";
    text += request.name;
    text += " failed: ";
    text += what;
    answer_error(request, text);
}

} // namespace

std::expected<mp3::Mp3Metadata, std::string>
mp3_metadata_from_command_arg(const CommandRequest& request) {
    constexpr std::string_view key = "metadata";
    if (std::holds_alternative<std::vector<std::uint8_t>>(request.payload)) {
        return std::unexpected(
            argument_error_text(key, request.name, bytes_payload_reason(request.name, key)));
    }
    const auto& object = std::get<json>(request.payload);
    const json* value = nullptr;
    if (object.is_object()) {
        const auto& members = object.get_ref<const json::object_t&>();
        if (auto it = members.find(std::string(key)); it != members.end()) {
            value = &it->second;
        }
    }
    if (value == nullptr) {
        return std::unexpected(
            argument_error_text(key, request.name, missing_key_reason(request.name, key)));
    }
    auto record = mp3::deserialize_mp3_metadata_map(*value);
    if (!record) {
        return std::unexpected(argument_error_text(key, request.name, record.error()));
    }
    return std::move(*record);
}

bool invoke_handler(CommandRequest& request) {
    const Command* command = find_command(request.name);
    if (command == nullptr) {
        return false;
    }
    try {
        command->run(request);
    } catch (const PanicUnwind&) {
        // The hook has logged it; the bridge answers the page and goes on with the next command.
        throw;
    } catch (const std::exception& e) {
        report_unexpected(request, e.what());
    } catch (...) {
        report_unexpected(request, "unknown exception");
    }
    // The arguments are released; the resolver has answered.
    request.payload = json();
    return true;
}

bool invoke_handler_call_once(CommandRequest request) {
    CommandRequest local = std::move(request);
    return invoke_handler(local);
}

} // namespace brumo
