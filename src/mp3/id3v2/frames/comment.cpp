/*
 * Decodes and renders comment and lyrics frames, whose bodies have the same layout, through one
 * pair of templates. The public functions only choose the content type; fields are read and
 * written strictly in order, and the first failure ends the work.
 */
#include "mp3/id3v2/frames/families.hpp"

namespace brumo::id3v2::detail {

namespace {

// <encoding> <language, 3 bytes> <description, terminated> <text>
template <typename T> std::expected<T, Error> decode_commentlike(Bytes body, std::uint8_t major) {
    // The reader moves forward through the body, so each call starts where the last one stopped:
    // 03 "eng" "hi" 00 "yo" gives Utf8, language "eng", description "hi" and text "yo".
    FieldReader r(body);
    auto encoding = r.encoding();
    if (!encoding) {
        return std::unexpected(encoding.error());
    }
    auto language = r.latin1_fixed(3);
    if (!language) {
        return std::unexpected(language.error());
    }
    auto description = r.terminated(*encoding);
    if (!description) {
        return std::unexpected(description.error());
    }
    auto text = r.text_to_end(*encoding, text_end_for(major));
    if (!text) {
        return std::unexpected(text.error());
    }
    // Fills the fields by position, so CommentContent and LyricsContent must both keep the order
    // encoding, language, description, text.
    return T{*encoding, std::move(*language), std::move(*description), std::move(*text)};
}

// On failure, what was appended so far is left in `out`; render_frame removes it.
template <typename T>
std::expected<void, Error> render_commentlike(const T& c, std::vector<std::uint8_t>& out) {
    FieldWriter w(out);
    w.encoding(c.encoding);
    if (auto r = w.latin1_fixed(c.language, 3, "the language"); !r) {
        return r;
    }
    if (auto r = w.terminated(c.description, c.encoding); !r) {
        return r;
    }
    return w.text(c.text, c.encoding);
}

} // namespace

std::expected<CommentContent, Error> decode_comment(Bytes body, std::uint8_t major) {
    return decode_commentlike<CommentContent>(body, major);
}
std::expected<void, Error> render_comment(const CommentContent& comment,
                                          std::vector<std::uint8_t>& out) {
    return render_commentlike(comment, out);
}
std::expected<LyricsContent, Error> decode_lyrics(Bytes body, std::uint8_t major) {
    return decode_commentlike<LyricsContent>(body, major);
}
std::expected<void, Error> render_lyrics(const LyricsContent& lyrics,
                                         std::vector<std::uint8_t>& out) {
    return render_commentlike(lyrics, out);
}

} // namespace brumo::id3v2::detail
