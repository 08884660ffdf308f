#pragma once

// Builds ID3v2 tags byte by byte for tests, so that each fixture shows the bytes that matter.
// Nothing here uses the codec under test.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::test::id3 {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a string as they stand (ASCII, or ISO-8859-1 written with \x escapes).
Bytes bytes(std::string_view s);
Bytes concat(std::initializer_list<Bytes> parts);
// Four bytes of seven bits each (ID3v2.4 section 6.2).
Bytes synchsafe(std::uint32_t v);
Bytes be32(std::uint32_t v);
Bytes be24(std::uint32_t v);
Bytes le32(std::uint32_t v);
// UTF-16 with the little-endian BOM FF FE; without BOM in big-endian order.
Bytes utf16le_bom(std::u16string_view s);
Bytes utf16be_bom(std::u16string_view s);
Bytes utf16be(std::u16string_view s);

// Encoding byte followed by the text bytes: the body of a text frame.
Bytes text_body(std::uint8_t encoding, const Bytes& text);
// APIC body: encoding, MIME type + NUL, picture type, description (already encoded and
// terminated), data.
Bytes apic_body(std::uint8_t encoding, std::string_view mime, std::uint8_t type,
                const Bytes& terminated_description, const Bytes& data);

class TagBuilder {
  public:
    // Major version 2, 3 or 4 (others go into the header as they are).
    explicit TagBuilder(std::uint8_t major, std::uint8_t revision = 0)
        : major_(major), revision_(revision) {}

    // The flags byte of the tag header.
    TagBuilder& flags(std::uint8_t flags);
    // A frame with the size field as the version writes it (24-bit in 2.2, 32-bit in 2.3,
    // synchsafe in 2.4) and, from 2.3 on, the two flag bytes.
    TagBuilder& frame(std::string_view id, const Bytes& body, std::uint8_t status_flags = 0,
                      std::uint8_t format_flags = 0);
    // A version 2.4 frame whose size is written as a plain 32-bit number (the player bug).
    TagBuilder& frame_with_plain_size(std::string_view id, const Bytes& body);
    // Bytes put into the body as they are (an extended header, junk).
    TagBuilder& raw(const Bytes& b);
    TagBuilder& padding(std::size_t zeros);
    // Declares this body size instead of the real one.
    TagBuilder& declared_size(std::uint32_t size);
    // Applies whole-tag unsynchronisation to the body when building (the flag is separate).
    TagBuilder& unsynchronise_body();
    // Appends a footer ("3DI", the header's fields) after the body.
    TagBuilder& footer();

    Bytes build() const;

  private:
    std::uint8_t major_;
    std::uint8_t revision_;
    std::uint8_t flags_ = 0;
    Bytes body_;
    std::optional<std::uint32_t> declared_;
    bool unsynchronise_ = false;
    bool footer_ = false;
};

// The unsynchronisation scheme, written independently of the codec's.
Bytes unsynchronise(const Bytes& b);

// Bytes that look like the start of MPEG audio (frame sync, then a counting pattern that holds
// $FF $00 and zeros), for checking that audio is moved but never changed.
Bytes fake_audio(std::size_t size);

// A RIFF WAVE file: "fmt " chunk, "data" chunk, then an ID3 chunk with `id3_data` when given.
Bytes riff_wave(const std::optional<Bytes>& id3_data, std::string_view chunk_id = "id3 ");
// An AIFF file: "COMM" chunk, "SSND" chunk, then an "ID3 " chunk when given.
Bytes aiff(const std::optional<Bytes>& id3_data);

} // namespace brumo::test::id3
