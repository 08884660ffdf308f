#pragma once

// A tag in memory: the version it was read with and its frames in the reader's order.

#include "mp3/id3v2/frame.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::id3v2 {

class Tag {
  public:
    // A new, empty tag (version 2.4).
    Tag() = default;
    explicit Tag(std::uint8_t major_version) : version_(major_version) {}

    // Major version the tag was read with: 2, 3 or 4 (4 for a new tag).
    std::uint8_t version() const { return version_; }

    const std::vector<Frame>& frames() const { return frames_; }
    std::vector<Frame>& frames() { return frames_; }

    // Text of the first frame with this id when that frame is a text frame (not TXXX): UTF-8,
    // several values joined by U+0000.
    std::optional<std::string> first_text(std::string_view id) const;

    // Removes the first frame with this id (whatever its kind or encoding) and appends a new
    // text frame with no encoding chosen (written as UTF-8). Later frames with the id stay.
    void set_text(std::string_view id, std::string text);

    // The first frame in list order that holds an attached picture, any picture type.
    const Picture* first_picture() const;

    // True when the tag was read without picture bytes (ReadOptions::picture_data false). Such
    // a tag describes pictures it does not hold, so the writer refuses it.
    bool picture_data_omitted() const { return picture_data_omitted_; }
    void set_picture_data_omitted(bool omitted) { picture_data_omitted_ = omitted; }

  private:
    std::uint8_t version_ = 4;
    std::vector<Frame> frames_;
    bool picture_data_omitted_ = false;
};

} // namespace brumo::id3v2
