#pragma once

// The ID3v2 tag reader: versions 2.2, 2.3 and 2.4, at the first byte of the source or in the ID3
// chunk of a RIFF WAVE or AIFF container.

#include "mp3/id3v2/error.hpp"
#include "mp3/id3v2/tag.hpp"
#include "mp3/io/byte_source.hpp"

#include <expected>
#include <filesystem>

namespace brumo::id3v2 {

struct ReadOptions {
    // False: picture frames are decoded and checked, but their bytes are neither read nor kept
    // (the scan needs only texts). The tag is then marked and cannot be written.
    bool picture_data = true;
    // True: the read that a save makes before it replaces the old tag region. The tag then fails
    // (ErrorKind::Parsing) unless every byte of that region was understood: the frames, then
    // zero padding up to the declared end, a footer where the header announces one, all inside
    // the file (in a container: the tag, then zeros to the end of its chunk). A chunk without a
    // tag must hold zeros only. The scan reads leniently and takes junk after the frames for
    // padding that was not zeroed.
    bool whole_region = false;
};

// ErrorKind::NoTag when the source holds no tag where one is looked for; any other error means a
// tag is there but cannot be decoded (none of its frames is used). Reads the tag region only.
std::expected<Tag, Error> read_tag(mp3::ByteSource& source, const ReadOptions& options = {});

// Opens the file for reading (failure: ErrorKind::Io) and reads its tag.
std::expected<Tag, Error> read_tag_from_path(const std::filesystem::path& path,
                                             const ReadOptions& options = {});

} // namespace brumo::id3v2
