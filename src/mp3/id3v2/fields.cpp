/*
 * Reads frame fields by moving one position forward through a borrowed body, and writes them by
 * appending to a borrowed vector. Callers must ask for fields in the order the frame lays them
 * out, since each read starts where the last one stopped. Strings come back as UTF-8 copies, but
 * raw bytes are views that last only as long as the body.
 */
#include "mp3/id3v2/fields.hpp"

#include "mp3/id3v2/failures.hpp"
#include "mp3/id3v2/text_encoding.hpp"

namespace brumo::id3v2::detail {

std::expected<std::uint8_t, Error> FieldReader::byte() {
    if (remaining() < 1) {
        return std::unexpected(insufficient_data());
    }
    return body_[pos_++];
}

std::expected<Encoding, Error> FieldReader::encoding() {
    auto b = byte();
    if (!b) {
        return std::unexpected(b.error());
    }
    // Checked before the cast, so no Encoding outside 0 to 3 gets out.
    if (*b > 3) {
        return std::unexpected(unknown_encoding());
    }
    return static_cast<Encoding>(*b);
}

std::expected<Bytes, Error> FieldReader::bytes(std::size_t count) {
    // Comparing with what remains, not adding count to the position, cannot overflow and keeps
    // pos_ within the body.
    if (remaining() < count) {
        return std::unexpected(insufficient_data());
    }
    Bytes b = body_.subspan(pos_, count);
    pos_ += count;
    return b;
}

std::expected<std::string, Error> FieldReader::latin1_fixed(std::size_t count) {
    auto b = bytes(count);
    if (!b) {
        return std::unexpected(b.error());
    }
    return latin1_to_utf8(*b);
}

std::expected<std::string, Error> FieldReader::terminated(Encoding encoding) {
    Bytes rest = body_.subspan(pos_);
    auto end = find_terminator(rest, encoding);
    if (!end) {
        return std::unexpected(delimiter_not_found());
    }
    // Skips the terminator as well: for Latin-1 "ab", NUL, "cd", the text is "ab" and the position
    // moves by 3.
    pos_ += *end + terminator_size(encoding);
    return decode_text(rest.first(*end), encoding);
}

std::expected<std::string, Error> FieldReader::text_to_end(Encoding encoding, TextEnd end) {
    Bytes rest = body_.subspan(pos_);
    // The whole body counts as consumed, even when the text is cut at a NUL below.
    pos_ = body_.size();
    if (end == TextEnd::FirstNul) {
        if (auto nul = find_terminator(rest, encoding)) {
            rest = rest.first(*nul);
        }
        return decode_text(rest, encoding);
    }
    auto text = decode_text(rest, encoding);
    if (text) {
        // Trimming after decoding works on single NULs whatever the encoding was. Inner ones stay:
        // "A", NUL, "B", NUL, NUL keeps "A", NUL, "B".
        while (!text->empty() && text->back() == '\0') {
            text->pop_back();
        }
    }
    return text;
}

Bytes FieldReader::rest() {
    Bytes b = body_.subspan(pos_);
    pos_ = body_.size();
    return b;
}

std::expected<void, Error> FieldWriter::latin1_fixed(std::string_view utf8, std::size_t count,
                                                     std::string_view what) {
    // Remembered so that a refused field leaves no partial bytes in the frame.
    std::size_t before = out_.size();
    if (auto r = encode_text(utf8, Encoding::Latin1, out_); !r) {
        out_.resize(before);
        return r;
    }
    // Latin-1 takes one byte per character, so the bytes added are the character count.
    if (out_.size() - before != count) {
        out_.resize(before);
        return std::unexpected(invalid_input(std::string(what) + " must be " +
                                             std::to_string(count) + " characters long"));
    }
    return {};
}

std::expected<void, Error> FieldWriter::terminated(std::string_view utf8, Encoding encoding) {
    // An embedded NUL would end the string early on reading and shift every field after it.
    if (utf8.find('\0') != std::string_view::npos) {
        return std::unexpected(invalid_input("a terminated string cannot hold U+0000"));
    }
    if (auto r = encode_text(utf8, encoding, out_); !r) {
        return r;
    }
    out_.insert(out_.end(), terminator_size(encoding), 0);
    return {};
}

// Accepts U+0000, unlike terminated(), as it can separate values in version 2.4.
std::expected<void, Error> FieldWriter::text(std::string_view utf8, Encoding encoding) {
    return encode_text(utf8, encoding, out_);
}

} // namespace brumo::id3v2::detail
