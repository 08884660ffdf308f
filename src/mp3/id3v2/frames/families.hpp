#pragma once

// The frame families: which layout a frame id has, and for each family its decoder, its
// renderer and the field that tells two frames of one id apart (ID3v2.4 section 4 lists which
// frames may repeat and by what they must differ). One file per family; dispatch.cpp selects.

#include "mp3/id3v2/error.hpp"
#include "mp3/id3v2/fields.hpp"
#include "mp3/id3v2/frame.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::id3v2::detail {

enum class Family { Text, ExtendedText, Link, ExtendedLink, Comment, Lyrics, Picture, Unknown };

// By the (version 2.3 or 2.4) id.
Family family_of(std::string_view id);

// Decodes a body (unsynchronisation and compression already undone) read from a tag of version
// `major`. Pictures are decoded with their data.
std::expected<Content, Error> decode_content(std::string_view id, Bytes body, std::uint8_t major);

// The body as version 2.4 writes it.
std::expected<void, Error> render_content(const Content& content, std::vector<std::uint8_t>& out);

// Whether a frame of this content may carry this id, so that reading it back gives it again.
bool content_fits_id(const Content& content, std::string_view id);

// Frames with equal keys are one frame for the order rule: same id, same distinguishing field,
// same encoding. Unknown frames are told apart by their whole body, so only exact repeats meet;
// the key then holds a digest and same_slot() compares the bodies.
std::string slot_key(const Frame& frame);
bool same_slot(const Frame& a, const Frame& b);

// ---- per family

// text.cpp: T000-TZZZ and TXXX (ID3v2.4 sections 4.2 and 4.2.6)
std::expected<TextContent, Error> decode_text(std::string_view id, Bytes body, std::uint8_t major);
std::expected<void, Error> render_text(const TextContent& text, std::vector<std::uint8_t>& out);
std::expected<ExtendedTextContent, Error> decode_extended_text(Bytes body, std::uint8_t major);
std::expected<void, Error> render_extended_text(const ExtendedTextContent& text,
                                                std::vector<std::uint8_t>& out);

// link.cpp: W000-WZZZ and WXXX (ID3v2.4 sections 4.3 and 4.3.2)
std::expected<LinkContent, Error> decode_link(Bytes body);
std::expected<void, Error> render_link(const LinkContent& link, std::vector<std::uint8_t>& out);
std::expected<ExtendedLinkContent, Error> decode_extended_link(Bytes body);
std::expected<void, Error> render_extended_link(const ExtendedLinkContent& link,
                                                std::vector<std::uint8_t>& out);

// comment.cpp: COMM and USLT, which share one layout (ID3v2.4 sections 4.10 and 4.8)
std::expected<CommentContent, Error> decode_comment(Bytes body, std::uint8_t major);
std::expected<void, Error> render_comment(const CommentContent& comment,
                                          std::vector<std::uint8_t>& out);
std::expected<LyricsContent, Error> decode_lyrics(Bytes body, std::uint8_t major);
std::expected<void, Error> render_lyrics(const LyricsContent& lyrics,
                                         std::vector<std::uint8_t>& out);

// picture.cpp: APIC (ID3v2.4 section 4.14) and PIC (ID3v2.2 section 4.15)
struct PictureHead {
    Encoding encoding = Encoding::Latin1;
    std::string mime_type;
    std::uint8_t picture_type = 0;
    std::string description;
    std::size_t data_offset = 0; // the picture data runs from here to the end of the body
};
// The fields before the picture data. `body` may be only the start of the body.
std::expected<PictureHead, Error> decode_picture_head(Bytes body, std::uint8_t major);
std::expected<void, Error> render_picture(const PictureContent& picture,
                                          std::vector<std::uint8_t>& out);

// chapter.cpp: CHAP and CTOC (ID3v2 Chapter Frame Addendum) hold frames of their own, with the
// headers of their tag's version. The writer writes version 2.4, so a version 2.3 body gets its
// embedded headers rewritten in the version 2.4 form (synchsafe sizes, flag bits moved); a body
// that is not a plain list of frames stays as it is.
std::vector<std::uint8_t> upgrade_chapter_body(std::string_view id, Bytes body);

} // namespace brumo::id3v2::detail
