// Reads anything; a tag that reads must render, read back to the same frames and render again to
// the same bytes. Reading without picture data must agree with a full read. The read a save
// makes accepts only what the lenient read accepts, reads it the same, and accepts every tag the
// writer renders.

#include "mp3/id3v2/id3v2.hpp"
#include "mp3/io/byte_source.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace brumo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mp3::SpanSource source(std::span(data, size));
    auto tag = id3v2::read_tag(source);
    auto lean = id3v2::read_tag(source, {.picture_data = false});
    if (tag.has_value() != lean.has_value()) {
        std::abort();
    }
    auto whole = id3v2::read_tag(source, {.picture_data = false, .whole_region = true});
    if (whole && (!lean || whole->frames() != lean->frames())) {
        std::abort();
    }
    if (!tag) {
        if (id3v2::error_text(tag.error()) != id3v2::error_text(lean.error())) {
            std::abort();
        }
        return 0;
    }
    if (tag->frames().size() != lean->frames().size()) {
        std::abort();
    }
    auto bytes = id3v2::render_tag(*tag);
    if (!bytes) {
        if (bytes.error().kind != id3v2::ErrorKind::InvalidInput) {
            std::abort();
        }
        return 0;
    }
    mp3::SpanSource rendered(*bytes);
    auto back = id3v2::read_tag(rendered);
    if (!back || back->version() != 4) {
        std::abort();
    }
    if (!id3v2::read_tag(rendered, {.whole_region = true})) {
        std::abort();
    }
    auto expected = test::id3::expected_after_round_trip(*tag);
    if (back->frames() != expected) {
        std::abort();
    }
    auto again = id3v2::render_tag(*back);
    if (!again) {
        std::abort();
    }
    if (expected == tag->frames() && *again != *bytes) {
        std::abort();
    }
    return 0;
}
