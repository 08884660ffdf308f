#pragma once

// The order in which the reader hands out frames: the order of the file, except that a frame
// repeating an earlier one (same id, same distinguishing field, same encoding) takes the earlier
// one's place away and stands at the end of the list, as if it had been added to the tag last.

#include "mp3/id3v2/frame.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brumo::id3v2::detail {

class FrameCollector {
  public:
    void add(Frame frame);
    std::vector<Frame> take() &&;

  private:
    std::vector<std::optional<Frame>> slots_; // removed frames leave an empty slot
    std::unordered_map<std::string, std::size_t> index_;
};

} // namespace brumo::id3v2::detail
