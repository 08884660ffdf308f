#pragma once

// What a tag's frames must look like after render_tag and a new read: the frames the writer
// keeps, with the one change that version 2.4 reading makes (trailing NULs of a text end it, so
// a version 2.2/2.3 "A/" read as "A", U+0000 comes back as "A"). Used by tests and the fuzzer.

#include "mp3/id3v2/id3v2.hpp"

#include <vector>

namespace brumo::test::id3 {

inline void trim_trailing_nuls(std::string& s) {
    while (!s.empty() && s.back() == '\0') {
        s.pop_back();
    }
}

inline std::vector<id3v2::Frame> expected_after_round_trip(const id3v2::Tag& tag) {
    std::vector<id3v2::Frame> out;
    for (id3v2::Frame f : tag.frames()) {
        if (f.tag_alter_preservation) {
            continue;
        }
        if (auto* t = std::get_if<id3v2::TextContent>(&f.content)) {
            trim_trailing_nuls(t->text);
            t->encoding = t->encoding.value_or(id3v2::Encoding::Utf8);
        } else if (auto* x = std::get_if<id3v2::ExtendedTextContent>(&f.content)) {
            trim_trailing_nuls(x->value);
        } else if (auto* c = std::get_if<id3v2::CommentContent>(&f.content)) {
            trim_trailing_nuls(c->text);
        } else if (auto* l = std::get_if<id3v2::LyricsContent>(&f.content)) {
            trim_trailing_nuls(l->text);
        }
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace brumo::test::id3
