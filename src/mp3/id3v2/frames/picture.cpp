/*
 * Decodes the fields in front of a picture's data and renders whole picture bodies. Decoding stops
 * where the image bytes begin and reports that offset, so a caller can read the head without
 * holding the image. Both layouts end in the same PictureHead with a MIME type, and rendering
 * writes the APIC layout whatever version the picture came from.
 */
#include "mp3/id3v2/failures.hpp"
#include "mp3/id3v2/frames/families.hpp"

#include <cctype>

namespace brumo::id3v2::detail {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // Equal lengths make the index valid for both views; "JPEG" is thus no match for "JPG".
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::toupper is undefined for negative values other than EOF, which a plain char above
        // 0x7F may be, hence the casts.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Version 2.2 names the image format in three letters instead of a MIME type.
std::expected<std::string, Error> mime_type_for_format(std::string_view format) {
    if (equals_ignoring_case(format, "JPG")) {
        return "image/jpeg";
    }
    if (equals_ignoring_case(format, "PNG")) {
        return "image/png";
    }
    return std::unexpected(unsupported("can't determine MIME type for image format"));
}

} // namespace

// APIC: <encoding> <MIME type, ISO-8859-1, terminated> <picture type> <description, terminated>
//       <picture data>
// PIC:  <encoding> <image format, 3 bytes> <picture type> <description, terminated> <data>
std::expected<PictureHead, Error> decode_picture_head(Bytes body, std::uint8_t major) {
    FieldReader r(body);
    PictureHead head;
    auto encoding = r.encoding();
    if (!encoding) {
        return std::unexpected(encoding.error());
    }
    head.encoding = *encoding;
    // The version 2.2 format is exactly three bytes with no terminator, so reading it as
    // terminated text would swallow the picture type and more.
    if (major == 2) {
        auto format = r.latin1_fixed(3);
        if (!format) {
            return std::unexpected(format.error());
        }
        auto mime = mime_type_for_format(*format);
        if (!mime) {
            return std::unexpected(mime.error());
        }
        head.mime_type = std::move(*mime);
    } else {
        auto mime = r.terminated(Encoding::Latin1);
        if (!mime) {
            return std::unexpected(mime.error());
        }
        head.mime_type = std::move(*mime);
    }
    auto type = r.byte();
    if (!type) {
        return std::unexpected(type.error());
    }
    head.picture_type = *type;
    auto description = r.terminated(head.encoding);
    if (!description) {
        return std::unexpected(description.error());
    }
    head.description = std::move(*description);
    // With encoding byte, "image/png" and its NUL, type byte and an empty Latin-1 description,
    // this is 1 + 10 + 1 + 1 = 13.
    head.data_offset = r.position();
    return head;
}

std::expected<void, Error> render_picture(const PictureContent& picture,
                                          std::vector<std::uint8_t>& out) {
    FieldWriter w(out);
    w.encoding(picture.encoding);
    if (auto r = w.terminated(picture.picture.mime_type, Encoding::Latin1); !r) {
        return r;
    }
    w.byte(picture.picture.picture_type);
    if (auto r = w.terminated(picture.picture.description, picture.encoding); !r) {
        return r;
    }
    // The data goes last and without a terminator, because a reader takes everything after the
    // description as image bytes.
    w.bytes(picture.picture.data);
    return {};
}

} // namespace brumo::id3v2::detail
