// libFuzzer target: the duration calculator and the first-frame reader on any bytes. The input
// is copied into a buffer of exactly its size so that AddressSanitizer catches a read past the
// end; a source that checks every request catches reads outside the source's own bounds.

#include "../support/mpeg_plain_search.hpp"
#include "mp3/mpeg/mpeg.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class CheckedSource final : public brumo::mp3::ByteSource {
  public:
    explicit CheckedSource(std::span<const std::uint8_t> bytes) : inner_(bytes) {}
    std::uint64_t size() const override { return inner_.size(); }
    std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                        std::span<std::uint8_t> out) override {
        auto got = inner_.read_at(offset, out);
        if (got && *got > out.size()) {
            std::abort();
        }
        return got;
    }
    std::expected<std::span<const std::uint8_t>, std::error_code>
    view(std::uint64_t offset, std::size_t length) override {
        auto got = inner_.view(offset, length);
        if (got && (got->size() > length || (!got->empty() && offset + got->size() > size()))) {
            std::abort();
        }
        return got;
    }

  private:
    brumo::mp3::SpanSource inner_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto copy = std::make_unique<std::uint8_t[]>(size);
    if (size > 0) {
        std::memcpy(copy.get(), data, size);
    }
    std::span<const std::uint8_t> bytes(copy.get(), size);

    CheckedSource source(bytes);
    auto duration = brumo::mpeg::measure_duration(source);
    if (duration && (!std::isfinite(duration->seconds) || duration->seconds < 0)) {
        std::abort();
    }
    CheckedSource again(bytes);
    auto first = brumo::mpeg::read_first_frame(again);
    if (first &&
        (first->offset + 4 > size || first->sample_rate == 0 || first->bitrate_kbps == 0)) {
        std::abort();
    }
    // A header is found where the plain search finds one; one that nothing confirms is the
    // first valid header, and a confirmed one lies at or after it.
    auto plain = brumo::test::mpeg::first_valid_header(bytes);
    if (first.has_value() != plain.has_value() ||
        (first && (first->confirmed ? first->offset < *plain : first->offset != *plain))) {
        std::abort();
    }
    // One walk must give exactly what the two readers give.
    CheckedSource third(bytes);
    auto both = brumo::mpeg::read_audio_info(third);
    if (both.duration.has_value() != duration.has_value() ||
        (duration && (both.duration->seconds != duration->seconds ||
                      both.duration->frames != duration->frames)) ||
        both.first_frame.has_value() != first.has_value() ||
        (first && (both.first_frame->offset != first->offset ||
                   both.first_frame->bitrate_kbps != first->bitrate_kbps ||
                   both.first_frame->sample_rate != first->sample_rate ||
                   both.first_frame->confirmed != first->confirmed))) {
        std::abort();
    }
    if (size >= 4) {
        (void)brumo::mpeg::parse_frame_header(bytes);
        (void)brumo::mpeg::tag_length_at(bytes);
        if (auto header = brumo::mpeg::parse_frame_header(bytes)) {
            (void)brumo::mpeg::parse_xing(bytes, *header);
        }
    }
    return 0;
}
