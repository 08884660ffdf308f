/*
 * Converts text and user-defined text bodies to and from their content types. Each body starts
 * with one encoding that governs all the text after it, so it is read or written first. Several
 * values stay in one string with NULs between them, whichever version they came from.
 */
#include "mp3/id3v2/frame_ids.hpp"
#include "mp3/id3v2/frames/families.hpp"

#include <algorithm>

namespace brumo::id3v2::detail {

// <encoding> <text>. Version 2.4 may hold several values, NUL-separated; versions 2.2 and 2.3
// hold one, except that a few frames list several names separated by "/".
std::expected<TextContent, Error> decode_text(std::string_view id, Bytes body, std::uint8_t major) {
    FieldReader r(body);
    auto encoding = r.encoding();
    if (!encoding) {
        return std::unexpected(encoding.error());
    }
    auto text = r.text_to_end(*encoding, text_end_for(major));
    if (!text) {
        return std::unexpected(text.error());
    }
    // "Ann/Bob" becomes "Ann", NUL, "Bob", the form version 2.4 uses for two values. From version
    // 2.4 on a slash is ordinary text and must stay.
    if (major < 4 && is_slash_separated_list(id)) {
        std::replace(text->begin(), text->end(), '/', '\0');
    }
    return TextContent{*encoding, std::move(*text)};
}

std::expected<void, Error> render_text(const TextContent& text, std::vector<std::uint8_t>& out) {
    // A frame the program set has no encoding yet: UTF-8.
    Encoding encoding = text.encoding.value_or(Encoding::Utf8);
    FieldWriter w(out);
    w.encoding(encoding);
    return w.text(text.text, encoding);
}

// <encoding> <description, terminated> <value>
std::expected<ExtendedTextContent, Error> decode_extended_text(Bytes body, std::uint8_t major) {
    FieldReader r(body);
    auto encoding = r.encoding();
    if (!encoding) {
        return std::unexpected(encoding.error());
    }
    auto description = r.terminated(*encoding);
    if (!description) {
        return std::unexpected(description.error());
    }
    // No slash splitting happens here: a user-defined value keeps its slashes in every version.
    auto value = r.text_to_end(*encoding, text_end_for(major));
    if (!value) {
        return std::unexpected(value.error());
    }
    return ExtendedTextContent{*encoding, std::move(*description), std::move(*value)};
}

std::expected<void, Error> render_extended_text(const ExtendedTextContent& text,
                                                std::vector<std::uint8_t>& out) {
    FieldWriter w(out);
    w.encoding(text.encoding);
    // The terminator is what separates description from value, so it is needed even when the
    // description is empty; the value simply runs to the end.
    if (auto r = w.terminated(text.description, text.encoding); !r) {
        return r;
    }
    return w.text(text.value, text.encoding);
}

} // namespace brumo::id3v2::detail
