/*
 * Turns an error value into its display text, the kind name plus any description, and wraps system
 * error codes as kind Io.
 */
#include "mp3/id3v2/error.hpp"

#include "platform/platform.hpp"

namespace brumo::id3v2 {

namespace {

std::string_view kind_name(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::StringDecoding:
        return "StringDecoding";
    case ErrorKind::NoTag:
        return "NoTag";
    case ErrorKind::Parsing:
        return "Parsing";
    case ErrorKind::InvalidInput:
        return "InvalidInput";
    case ErrorKind::UnsupportedFeature:
        return "UnsupportedFeature";
    case ErrorKind::Io:
        return "IO";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "Unknown";
}

} // namespace

std::string error_text(const Error& error) {
    std::string text(kind_name(error.kind));
    // Without a description the colon is left out too.
    if (!error.description.empty()) {
        text += ": ";
        text += error.description;
    }
    return text;
}

Error io_error(const std::error_code& ec) {
    return Error{ErrorKind::Io, platform::system_error_text(ec)};
}

} // namespace brumo::id3v2
