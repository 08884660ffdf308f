#pragma once

// Failures of the ID3v2 reader and writer, as values. The kind names and the "IO: " form are what
// callers show; error_text() is the one place that builds the text.

#include <string>
#include <system_error>

namespace brumo::id3v2 {

enum class ErrorKind { StringDecoding, NoTag, Parsing, InvalidInput, UnsupportedFeature, Io };

struct Error {
    ErrorKind kind;
    // Empty for a kind alone; for Io the system error text.
    std::string description;
};

// "Parsing: delimiter not found", "NoTag", "IO: No such file or directory (os error 2)".
std::string error_text(const Error& error);

// A file-system failure: kind Io, described by the system error text.
Error io_error(const std::error_code& ec);

} // namespace brumo::id3v2
