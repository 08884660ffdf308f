#include "mp3/id3v2/frames/families.hpp"

namespace brumo::id3v2::detail {

// <URL, ISO-8859-1>. Some writers end it with a NUL; nothing after one is part of the URL.
std::expected<LinkContent, Error> decode_link(Bytes body) {
    FieldReader r(body);
    auto url = r.text_to_end(Encoding::Latin1, TextEnd::FirstNul);
    if (!url) {
        return std::unexpected(url.error());
    }
    return LinkContent{std::move(*url)};
}

std::expected<void, Error> render_link(const LinkContent& link, std::vector<std::uint8_t>& out) {
    if (link.url.empty()) {
        out.push_back(0); // a frame holds at least one byte; an empty one would be dropped
        return {};
    }
    return FieldWriter(out).text(link.url, Encoding::Latin1);
}

// <encoding> <description, terminated> <URL, ISO-8859-1>
std::expected<ExtendedLinkContent, Error> decode_extended_link(Bytes body) {
    FieldReader r(body);
    auto encoding = r.encoding();
    if (!encoding) {
        return std::unexpected(encoding.error());
    }
    auto description = r.terminated(*encoding);
    if (!description) {
        return std::unexpected(description.error());
    }
    auto url = r.text_to_end(Encoding::Latin1, TextEnd::FirstNul);
    if (!url) {
        return std::unexpected(url.error());
    }
    return ExtendedLinkContent{*encoding, std::move(*description), std::move(*url)};
}

std::expected<void, Error> render_extended_link(const ExtendedLinkContent& link,
                                                std::vector<std::uint8_t>& out) {
    FieldWriter w(out);
    w.encoding(link.encoding);
    if (auto r = w.terminated(link.description, link.encoding); !r) {
        return r;
    }
    return w.text(link.url, Encoding::Latin1);
}

} // namespace brumo::id3v2::detail
