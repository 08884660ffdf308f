/*
 * Builds ID3v2 tags, and WAV and AIFF files around them, byte by byte for tests. Small helpers
 * turn numbers and text into bytes, the tag builder collects frames in body_, and build() puts the
 * header in front. Nothing is validated, so a test can make broken tags on purpose. A frame is
 * encoded at once, by the major version of its builder, while flags, declared size,
 * unsynchronisation and footer wait for build() and may be set in any order.
 */
#include "support/id3_builder.hpp"

namespace brumo::test::id3 {

Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Seven bits go into each byte, so the top bit stays clear: 257 becomes 00 00 02 01. Only 28 bits
// fit; higher ones are dropped.
Bytes synchsafe(std::uint32_t v) {
    return {static_cast<std::uint8_t>((v >> 21) & 0x7F),
            static_cast<std::uint8_t>((v >> 14) & 0x7F), static_cast<std::uint8_t>((v >> 7) & 0x7F),
            static_cast<std::uint8_t>(v & 0x7F)};
}

Bytes be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Bytes be24(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

Bytes le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Writes code units, so a character outside the basic plane takes two of them. No terminator is
// added: "A" gives FF FE 41 00.
Bytes utf16le_bom(std::u16string_view s) {
    Bytes out{0xFF, 0xFE};
    for (char16_t c : s) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

Bytes utf16be(std::u16string_view s) {
    Bytes out;
    for (char16_t c : s) {
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    }
    return out;
}

Bytes utf16be_bom(std::u16string_view s) {
    return concat({{0xFE, 0xFF}, utf16be(s)});
}

Bytes text_body(std::uint8_t encoding, const Bytes& text) {
    return concat({{encoding}, text});
}

// The description must bring its own terminator, one zero byte or two, because that depends on the
// encoding.
Bytes apic_body(std::uint8_t encoding, std::string_view mime, std::uint8_t type,
                const Bytes& terminated_description, const Bytes& data) {
    return concat({{encoding}, bytes(mime), {0x00}, {type}, terminated_description, data});
}

TagBuilder& TagBuilder::flags(std::uint8_t flags) {
    flags_ = flags;
    return *this;
}

// The size counts the body without the frame header. For 200 bytes, version 4 writes 00 00 01 48
// and version 3 writes 00 00 00 C8. Version 2 ignores both flag arguments.
TagBuilder& TagBuilder::frame(std::string_view id, const Bytes& body, std::uint8_t status_flags,
                              std::uint8_t format_flags) {
    Bytes b = bytes(id); // frame id
    auto size = static_cast<std::uint32_t>(body.size());
    if (major_ == 2) {
        b = concat({b, be24(size)}); // 24-bit size, no flags
    } else {
        b = concat({b,
                    major_ == 4 ? synchsafe(size) : be32(size), // size
                    {status_flags, format_flags}});             // flags
    }
    body_ = concat({body_, b, body});
    return *this;
}

// Always writes the ten-byte header with an ordinary size. In version 4 this differs from frame()
// only from 128 bytes on; smaller sizes look the same in both forms.
TagBuilder& TagBuilder::frame_with_plain_size(std::string_view id, const Bytes& body) {
    body_ = concat({body_, bytes(id), be32(static_cast<std::uint32_t>(body.size())), {0, 0}, body});
    return *this;
}

TagBuilder& TagBuilder::raw(const Bytes& b) {
    body_ = concat({body_, b});
    return *this;
}

// The zeros join body_, so they count in the tag size, and frames added later come after them.
TagBuilder& TagBuilder::padding(std::size_t zeros) {
    body_.insert(body_.end(), zeros, 0);
    return *this;
}

// Replaces the size in header and footer without changing the body, for tags that claim more or
// less than they hold.
TagBuilder& TagBuilder::declared_size(std::uint32_t size) {
    declared_ = size;
    return *this;
}

// Covers the whole body, frames added later included. The header flag is left to flags(), and
// frame sizes keep the length from before the inserted zeros.
TagBuilder& TagBuilder::unsynchronise_body() {
    unsynchronise_ = true;
    return *this;
}

TagBuilder& TagBuilder::footer() {
    footer_ = true;
    return *this;
}

Bytes TagBuilder::build() const {
    Bytes body = unsynchronise_ ? unsynchronise(body_) : body_;
    // Measured after unsynchronisation, so inserted zeros count; header and footer do not.
    Bytes size = synchsafe(declared_.value_or(static_cast<std::uint32_t>(body.size())));
    Bytes out = concat({bytes("ID3"), {major_, revision_, flags_}, size, body});
    if (footer_) {
        out = concat({out, bytes("3DI"), {major_, revision_, flags_}, size});
    }
    return out;
}

Bytes unsynchronise(const Bytes& b) {
    Bytes out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        out.push_back(b[i]);
        // FF FB becomes FF 00 FB, while FF 41 stays. The test for the last byte comes first, which
        // keeps b[i + 1] inside the data.
        if (b[i] == 0xFF && (i + 1 == b.size() || b[i + 1] == 0 || b[i + 1] >= 0xE0)) {
            out.push_back(0);
        }
    }
    return out;
}

Bytes fake_audio(std::size_t size) {
    Bytes out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        static const std::uint8_t pattern[] = {0xFF, 0xFB, 0x90, 0x64, 0x00, 0xFF, 0x00, 0x00};
        // The same size always gives the same bytes. Mixing in i >> 8 keeps blocks of 256 from
        // repeating, so data moved by a block is noticed.
        out.push_back(i < 8 ? pattern[i] : static_cast<std::uint8_t>((i * 131) ^ (i >> 8)));
    }
    return out;
}

namespace {

// The pad byte is missing from the chunk's own size but counts in the size of the file around it.
Bytes padded(Bytes chunk, std::size_t data_size) {
    if (data_size % 2 != 0) {
        chunk.push_back(0); // pad byte after odd-sized data
    }
    return chunk;
}

} // namespace

// Without a tag the outer size is 4 + 24 + 110 = 138: the form name, the fmt chunk, and 8 + 101 +
// 1 for the padded audio. An empty tag still adds a chunk, of size 0; only nullopt adds none.
Bytes riff_wave(const std::optional<Bytes>& id3_data, std::string_view chunk_id) {
    Bytes fmt =
        concat({bytes("fmt "), le32(16), {1, 0, 1, 0}, le32(8000), le32(16000), {2, 0, 16, 0}});
    Bytes audio = fake_audio(101);
    Bytes data =
        padded(concat({bytes("data"), le32(static_cast<std::uint32_t>(audio.size())), audio}),
               audio.size());
    Bytes chunks = concat({bytes("WAVE"), fmt, data});
    if (id3_data) {
        chunks = concat(
            {chunks, padded(concat({bytes(chunk_id),
                                    le32(static_cast<std::uint32_t>(id3_data->size())), *id3_data}),
                            id3_data->size())});
    }
    return concat({bytes("RIFF"), le32(static_cast<std::uint32_t>(chunks.size())), chunks});
}

Bytes aiff(const std::optional<Bytes>& id3_data) {
    // Round brackets make 18 bytes of value 1; braces would make two bytes.
    Bytes comm = concat({bytes("COMM"), be32(18), Bytes(18, 1)});
    Bytes audio = fake_audio(77);
    Bytes ssnd =
        padded(concat({bytes("SSND"), be32(static_cast<std::uint32_t>(audio.size())), audio}),
               audio.size());
    Bytes chunks = concat({bytes("AIFF"), comm, ssnd});
    if (id3_data) {
        chunks = concat(
            {chunks, padded(concat({bytes("ID3 "),
                                    be32(static_cast<std::uint32_t>(id3_data->size())), *id3_data}),
                            id3_data->size())});
    }
    return concat({bytes("FORM"), be32(static_cast<std::uint32_t>(chunks.size())), chunks});
}

} // namespace brumo::test::id3
