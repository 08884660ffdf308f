#pragma once

// The failures that more than one part of the codec reports, each worded once.

#include "mp3/id3v2/error.hpp"

#include <string>

namespace brumo::id3v2::detail {

inline Error parsing(std::string description) {
    return Error{ErrorKind::Parsing, std::move(description)};
}
inline Error unsupported(std::string description) {
    return Error{ErrorKind::UnsupportedFeature, std::move(description)};
}
inline Error invalid_input(std::string description) {
    return Error{ErrorKind::InvalidInput, std::move(description)};
}
inline Error no_tag() {
    return Error{ErrorKind::NoTag, {}};
}

inline Error insufficient_data() {
    return parsing("Insufficient data to decode bytes");
}
// What a save refuses: a tag region that holds bytes other than frames and zero padding, which
// rewriting the region would lose.
inline Error not_frames_or_padding() {
    return parsing("tag holds bytes that are neither frames nor padding");
}
inline Error delimiter_not_found() {
    return parsing("delimiter not found");
}
inline Error unknown_encoding() {
    return parsing("unknown encoding");
}
inline Error invalid_utf8() {
    return Error{ErrorKind::StringDecoding, "data is not valid utf-8"};
}
inline Error invalid_utf16() {
    return Error{ErrorKind::StringDecoding, "data is not valid utf-16"};
}

} // namespace brumo::id3v2::detail
