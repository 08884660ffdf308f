#pragma once

// Reads the frames of a tag body: finds where each frame lies, undoes what its flags say was done
// to it (unsynchronisation, compression, a data-length indicator), decodes it by its family and
// puts it in the reader's order.

#include "mp3/id3v2/error.hpp"
#include "mp3/id3v2/frame.hpp"
#include "mp3/id3v2/frame_header.hpp"
#include "mp3/id3v2/header.hpp"
#include "mp3/id3v2/reader.hpp"
#include "mp3/id3v2/tag_body.hpp"

#include <cstdint>
#include <expected>
#include <vector>

namespace brumo::id3v2::detail {

struct ReadResult {
    std::vector<Frame> frames;
    bool has_pictures = false;
};

// All frames of the body after `start` (the extended header skipped), in the reader's order.
// The frames are walked and decoded in one forward pass, so a file is read front to back once.
// Frames end at the end of the body, at padding, or at bytes that are no frame header (junk,
// taken as padding that was not zeroed, unless options.whole_region asks for zeros to the end);
// a frame claiming more bytes than the body holds makes the tag unreadable.
std::expected<ReadResult, Error> read_frames(TagBody& body, std::uint64_t start,
                                             const TagHeader& header, const ReadOptions& options);

} // namespace brumo::id3v2::detail
