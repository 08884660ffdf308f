#pragma once

// One ID3v2 frame as the reader decodes it and the writer renders it. Frames of the kinds that
// callers look into (text, links, comments, lyrics, pictures) are decoded into fields; every
// other frame keeps its body bytes (unsynchronisation removed, decompressed) so that it is
// written back with the same content.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brumo::id3v2 {

// The text-encoding byte of ID3v2.4 section 4 ($00 to $03).
enum class Encoding : std::uint8_t { Latin1 = 0, Utf16 = 1, Utf16Be = 2, Utf8 = 3 };

// An attached picture (APIC, or PIC of version 2.2 with its image format turned into a MIME type).
struct Picture {
    std::string mime_type; // as the tag stores it, may be empty
    std::uint8_t picture_type = 0;
    std::string description; // UTF-8
    std::vector<std::uint8_t> data;

    bool operator==(const Picture&) const = default;
};

// All texts below are UTF-8; several values of one frame are joined by U+0000.

// T000-TZZZ except TXXX. No encoding: a frame set by the program, written as UTF-8.
struct TextContent {
    std::optional<Encoding> encoding;
    std::string text;

    bool operator==(const TextContent&) const = default;
};
// TXXX
struct ExtendedTextContent {
    Encoding encoding = Encoding::Utf8;
    std::string description;
    std::string value;

    bool operator==(const ExtendedTextContent&) const = default;
};
// W000-WZZZ except WXXX; the URL is ISO-8859-1 on disk.
struct LinkContent {
    std::string url;

    bool operator==(const LinkContent&) const = default;
};
// WXXX
struct ExtendedLinkContent {
    Encoding encoding = Encoding::Utf8;
    std::string description;
    std::string url;

    bool operator==(const ExtendedLinkContent&) const = default;
};
// COMM
struct CommentContent {
    Encoding encoding = Encoding::Utf8;
    std::string language; // three ISO-8859-1 characters as stored
    std::string description;
    std::string text;

    bool operator==(const CommentContent&) const = default;
};
// USLT
struct LyricsContent {
    Encoding encoding = Encoding::Utf8;
    std::string language;
    std::string description;
    std::string text;

    bool operator==(const LyricsContent&) const = default;
};
// APIC
struct PictureContent {
    Encoding encoding = Encoding::Utf8;
    Picture picture;

    bool operator==(const PictureContent&) const = default;
};
// Any other frame: the body as it stands after unsynchronisation and compression are undone.
struct UnknownContent {
    std::vector<std::uint8_t> data;

    bool operator==(const UnknownContent&) const = default;
};

using Content = std::variant<TextContent, ExtendedTextContent, LinkContent, ExtendedLinkContent,
                             CommentContent, LyricsContent, PictureContent, UnknownContent>;

// "Text", "ExtendedText", "Link", "ExtendedLink", "Comment", "Lyrics", "Picture", "Unknown".
std::string_view content_kind_name(const Content& content);

struct Frame {
    std::string id; // four characters (version 2.2 ids are read as their version 2.3 ids)
    Content content;
    // Status flags of ID3v2.4 section 4.1.1 (version 2.3: section 3.3.1).
    bool tag_alter_preservation = false; // set: the frame is dropped when the tag is written
    bool file_alter_preservation = false;
    bool read_only = false;

    bool operator==(const Frame&) const = default;
};

} // namespace brumo::id3v2
