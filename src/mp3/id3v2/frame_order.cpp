/*
 * Collects frames in slots and maps each slot_key to a slot number, so that a repeat is found
 * without searching the list.
 */
#include "mp3/id3v2/frame_order.hpp"

#include "mp3/id3v2/frames/families.hpp"

namespace brumo::id3v2::detail {

void FrameCollector::add(Frame frame) {
    std::string key = slot_key(frame);
    auto it = index_.find(key);
    if (it != index_.end()) {
        auto& earlier = slots_[it->second];
        if (earlier && same_slot(*earlier, frame)) {
            // Emptied rather than erased, so the slot numbers in index_ stay right: A, B, A leaves
            // empty, B, A.
            earlier.reset();
            // The slot that the push_back below fills.
            it->second = slots_.size();
        }
        // Equal digests of different bodies: both frames stay.
    } else {
        index_.emplace(std::move(key), slots_.size());
    }
    slots_.push_back(std::move(frame));
}

std::vector<Frame> FrameCollector::take() && {
    std::vector<Frame> frames;
    frames.reserve(slots_.size());
    for (auto& slot : slots_) {
        if (slot) {
            frames.push_back(std::move(*slot));
        }
    }
    return frames;
}

} // namespace brumo::id3v2::detail
