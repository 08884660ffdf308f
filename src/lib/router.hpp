#pragma once

// The command router: the one entry through which the page reaches the eight own commands.
// It matches the name, reads the arguments from the JSON payload with the exact refusal texts,
// runs the body on the calling thread and answers the page's pending call once.

#include "mp3/metadata.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brumo {

// A command's argument payload: a JSON value (the page always sends an object) or raw bytes.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Answers the page's pending call exactly once; later calls are ignored.
class Resolver {
  public:
    explicit Resolver(std::function<void(bool ok, std::string json)> answer);
    Resolver(Resolver&&) noexcept = default;
    Resolver& operator=(Resolver&&) noexcept = default;
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    // Success value, a JSON text.
    void resolve(std::string json_text);
    // Error value, a JSON text (from the router always a JSON string).
    void reject(std::string json_text);
    bool answered() const { return answered_; }

  private:
    std::function<void(bool ok, std::string json)> answer_;
    bool answered_ = false;
};

struct CommandRequest {
    std::string name;
    Payload payload;
    Resolver resolver;
};

// True when the name is one of the eight (the call has then been answered); false otherwise,
// the call untouched: the caller answers it with "Command <name> not found".
bool invoke_handler(CommandRequest& request);
// The same, taking the request over.
bool invoke_handler_call_once(CommandRequest request);

// The `metadata` argument of update_mp3_metadata read as a complete record; the error is the
// whole argument-error text ("invalid args `metadata` for command `update_mp3_metadata`: ...").
std::expected<mp3::Mp3Metadata, std::string>
mp3_metadata_from_command_arg(const CommandRequest& request);

// "Command <name> not found", the answer for a name the router does not know.
std::string command_not_found_text(std::string_view name);

// "invalid args `<key>` for command `<command>`: <reason>", how a command's argument is refused,
// by the router and by the plug-ins alike.
std::string argument_error_text(std::string_view key, std::string_view command,
                                std::string_view reason);
// "command <command> missing required key <key>", the reason for an argument that is absent.
std::string missing_key_reason(std::string_view command, std::string_view key);

} // namespace brumo
