#pragma once

// Helpers shared by the ID3v2 tests.

#include "mp3/id3v2/id3v2.hpp"
#include "mp3/io/byte_source.hpp"
#include "support/id3_builder.hpp"

#include <string>

namespace brumo::test::id3 {

inline std::expected<id3v2::Tag, id3v2::Error> read(const Bytes& b,
                                                    const id3v2::ReadOptions& options = {}) {
    mp3::SpanSource source(b);
    return id3v2::read_tag(source, options);
}

// "ok" for a tag that reads, else the whole failure text.
inline std::string read_result(const Bytes& b) {
    auto tag = read(b);
    return tag ? "ok" : id3v2::error_text(tag.error());
}

inline std::vector<std::string> ids(const id3v2::Tag& tag) {
    std::vector<std::string> out;
    for (const auto& f : tag.frames()) {
        out.push_back(f.id);
    }
    return out;
}

inline std::string u8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

} // namespace brumo::test::id3
