/*
 * Picks a frame's family from its id and uses it to choose the decoder, whose result is wrapped
 * into the Content variant. Rendering goes the other way and picks by the variant's alternative
 * alone, without looking at an id. content_fits_id() ties the two directions together by checking
 * that an id would lead back to the same alternative. slot_key() and same_slot() work on decoded
 * frames and decide whether two of them take one place. No state is kept between calls.
 */
#include "mp3/id3v2/frames/families.hpp"

#include <cstring>
#include <type_traits>
#include <variant>

namespace brumo::id3v2 {

std::string_view content_kind_name(const Content& content) {
    struct Name {
        std::string_view operator()(const TextContent&) const { return "Text"; }
        std::string_view operator()(const ExtendedTextContent&) const { return "ExtendedText"; }
        std::string_view operator()(const LinkContent&) const { return "Link"; }
        std::string_view operator()(const ExtendedLinkContent&) const { return "ExtendedLink"; }
        std::string_view operator()(const CommentContent&) const { return "Comment"; }
        std::string_view operator()(const LyricsContent&) const { return "Lyrics"; }
        std::string_view operator()(const PictureContent&) const { return "Picture"; }
        std::string_view operator()(const UnknownContent&) const { return "Unknown"; }
    };
    return std::visit(Name{}, content);
}

namespace detail {

namespace {

template <typename T, typename E>
std::expected<Content, Error> as_content(std::expected<T, E>&& decoded) {
    if (!decoded) {
        return std::unexpected(std::move(decoded.error()));
    }
    return Content{std::move(*decoded)};
}

// FNV-1a: a digest for telling unknown frames apart; equal digests are checked byte by byte.
std::uint64_t digest(Bytes bytes) {
    // An empty body yields this starting value; the unsigned product wraps modulo 2^64, which is
    // well defined.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        h = (h ^ b) * 0x100000001b3ull;
    }
    return h;
}

// The leading NUL keeps neighbouring fields apart: "ab" then "c" gives other bytes than "a" then
// "bc".
void add_field(std::string& key, std::string_view field) {
    key += '\0';
    key += field;
}

void add_encoding(std::string& key, std::optional<Encoding> encoding) {
    key += '\0';
    // An unset encoding gets a mark of its own, so it is not taken for the encoding numbered 0.
    key += encoding ? static_cast<char>('0' + static_cast<int>(*encoding)) : '-';
}

} // namespace

// TXXX and WXXX also begin with T and W, so they must be matched before the one-letter tests;
// otherwise their description would be decoded as part of a plain text or URL.
Family family_of(std::string_view id) {
    if (id == "TXXX") {
        return Family::ExtendedText;
    }
    if (id == "WXXX") {
        return Family::ExtendedLink;
    }
    if (!id.empty() && id[0] == 'T') {
        return Family::Text;
    }
    if (!id.empty() && id[0] == 'W') {
        return Family::Link;
    }
    if (id == "COMM") {
        return Family::Comment;
    }
    if (id == "USLT") {
        return Family::Lyrics;
    }
    if (id == "APIC") {
        return Family::Picture;
    }
    return Family::Unknown;
}

// The id picks the family and `major` the layout within it. A version 2.2 picture must therefore
// come in as "APIC" with major 2, since "PIC" itself is Unknown and would be kept as raw bytes.
std::expected<Content, Error> decode_content(std::string_view id, Bytes body, std::uint8_t major) {
    switch (family_of(id)) {
    case Family::Text:
        return as_content(decode_text(id, body, major));
    case Family::ExtendedText:
        return as_content(decode_extended_text(body, major));
    case Family::Link:
        return as_content(decode_link(body));
    case Family::ExtendedLink:
        return as_content(decode_extended_link(body));
    case Family::Comment:
        return as_content(decode_comment(body, major));
    case Family::Lyrics:
        return as_content(decode_lyrics(body, major));
    case Family::Picture: {
        auto head = decode_picture_head(body, major);
        if (!head) {
            return std::unexpected(head.error());
        }
        // The picture data has no length field: it is whatever follows the head. It is copied, so
        // the picture does not depend on the buffer behind `body`.
        Bytes data = body.subspan(head->data_offset);
        return Content{PictureContent{
            head->encoding,
            Picture{std::move(head->mime_type), head->picture_type, std::move(head->description),
                    std::vector<std::uint8_t>(data.begin(), data.end())}}};
    }
    case Family::Unknown:
        break;
    }
    // render_content() copies unknown bytes out unchanged, so embedded version 2.3 headers have to
    // be converted here, while the tag's version is still known.
    if (major == 3 && (id == "CHAP" || id == "CTOC")) {
        return Content{UnknownContent{upgrade_chapter_body(id, body)}};
    }
    return Content{UnknownContent{std::vector<std::uint8_t>(body.begin(), body.end())}};
}

std::expected<void, Error> render_content(const Content& content, std::vector<std::uint8_t>& out) {
    struct Render {
        std::vector<std::uint8_t>& out;
        std::expected<void, Error> operator()(const TextContent& c) { return render_text(c, out); }
        std::expected<void, Error> operator()(const ExtendedTextContent& c) {
            return render_extended_text(c, out);
        }
        std::expected<void, Error> operator()(const LinkContent& c) { return render_link(c, out); }
        std::expected<void, Error> operator()(const ExtendedLinkContent& c) {
            return render_extended_link(c, out);
        }
        std::expected<void, Error> operator()(const CommentContent& c) {
            return render_comment(c, out);
        }
        std::expected<void, Error> operator()(const LyricsContent& c) {
            return render_lyrics(c, out);
        }
        std::expected<void, Error> operator()(const PictureContent& c) {
            return render_picture(c, out);
        }
        std::expected<void, Error> operator()(const UnknownContent& c) {
            out.insert(out.end(), c.data.begin(), c.data.end());
            return {};
        }
    };
    return std::visit(Render{out}, content);
}

// TextContent under "TXXX" is refused although the id begins with T, and "CHAP" is accepted only
// with UnknownContent, because family_of() has no chapter family.
bool content_fits_id(const Content& content, std::string_view id) {
    Family family = family_of(id);
    return std::visit(
        [family](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TextContent>) {
                return family == Family::Text;
            } else if constexpr (std::is_same_v<T, ExtendedTextContent>) {
                return family == Family::ExtendedText;
            } else if constexpr (std::is_same_v<T, LinkContent>) {
                return family == Family::Link;
            } else if constexpr (std::is_same_v<T, ExtendedLinkContent>) {
                return family == Family::ExtendedLink;
            } else if constexpr (std::is_same_v<T, CommentContent>) {
                return family == Family::Comment;
            } else if constexpr (std::is_same_v<T, LyricsContent>) {
                return family == Family::Lyrics;
            } else if constexpr (std::is_same_v<T, PictureContent>) {
                return family == Family::Picture;
            } else {
                // UnknownContent ends here. An alternative added to Content without a branch above
                // would silently be treated as unknown too.
                return family == Family::Unknown;
            }
        },
        content);
}

// The key is the id followed by NUL-led parts, for example COMM, the encoding digit, "eng" and the
// description. A plain link other than WCOM and WOAR adds nothing, so two with the same id share a
// slot whatever their URLs.
std::string slot_key(const Frame& frame) {
    std::string key = frame.id;
    std::visit(
        [&key, &frame](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TextContent>) {
                add_encoding(key, c.encoding);
            } else if constexpr (std::is_same_v<T, ExtendedTextContent> ||
                                 std::is_same_v<T, ExtendedLinkContent>) {
                add_encoding(key, c.encoding);
                add_field(key, c.description);
            } else if constexpr (std::is_same_v<T, LinkContent>) {
                // WCOM and WOAR may repeat with different URLs (ID3v2.4 sections 4.3.1).
                if (frame.id == "WCOM" || frame.id == "WOAR") {
                    add_field(key, c.url);
                }
            } else if constexpr (std::is_same_v<T, CommentContent> ||
                                 std::is_same_v<T, LyricsContent>) {
                add_encoding(key, c.encoding);
                add_field(key, c.language);
                add_field(key, c.description);
            } else if constexpr (std::is_same_v<T, PictureContent>) {
                add_encoding(key, c.encoding);
                // Built as a one-character string so that picture type 0 stays a real NUL byte in
                // the key.
                add_field(key, std::string(1, static_cast<char>(c.picture.picture_type)));
            } else {
                char buf[2 * sizeof(std::uint64_t)];
                // The length goes in beside the digest, so bodies of different lengths get
                // different keys even when their digests collide. The numbers are copied in the
                // machine's byte order, which suits comparing keys in memory but not storing them.
                std::uint64_t d[2] = {digest(c.data), c.data.size()};
                std::memcpy(buf, d, sizeof buf);
                add_field(key, std::string_view(buf, sizeof buf));
            }
        },
        frame.content);
    return key;
}

bool same_slot(const Frame& a, const Frame& b) {
    if (a.id != b.id) {
        return false;
    }
    const auto* ua = std::get_if<UnknownContent>(&a.content);
    const auto* ub = std::get_if<UnknownContent>(&b.content);
    // Comparing the bodies directly gives an exact answer that a digest collision cannot upset.
    if (ua && ub) {
        return ua->data == ub->data;
    }
    return slot_key(a) == slot_key(b);
}

} // namespace detail
} // namespace brumo::id3v2
