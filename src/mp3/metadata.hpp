#pragma once

// Mp3Metadata, the record of one MP3 file that crosses to the page, and its JSON form in both
// directions. The writer appends straight into a byte buffer; the reader works on a value that
// nlohmann-json has already parsed (last of repeated keys kept, members in byte order of their
// keys, integers too large for 64 bits read as floating point) and reports every refusal with
// the exact message the page shows.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brumo::mp3 {

struct Mp3Metadata {
    std::string path;     // as the scan reports it, "/" as separator
    std::string filename; // last component with extension; "" when none or not valid Unicode
    std::optional<std::string> title, artist, album;
    std::optional<std::int32_t> year;
    std::optional<std::uint64_t> duration;    // whole seconds
    std::uint64_t size = 0;                   // bytes
    bool is_locked = false;                   // true when the file cannot be opened for reading
    std::optional<std::uint32_t> bitrate;     // kbit/s of the first MPEG audio frame
    std::optional<std::uint32_t> sample_rate; // Hz of the first MPEG audio frame

    bool operator==(const Mp3Metadata&) const = default;
};

// Number of fields; also what mp3_metadata_field_index answers for a key that is not a field.
inline constexpr int mp3_metadata_field_count = 11;

// The JSON key of field 0 to 10, in field order.
std::string_view mp3_metadata_field_name(int index);

// 0 to 10 for the eleven keys (exact, case-sensitive), 11 for any other key.
int mp3_metadata_field_index(std::string_view key);

// --- writing -----------------------------------------------------------------------------

// Appends one JSON object with all eleven members in field order, no whitespace.
void serialize_mp3_metadata(const Mp3Metadata& record, std::string& out);
void serialize_mp3_metadata_year(const std::optional<std::int32_t>& year, std::string& out);
void serialize_mp3_metadata_size(std::uint64_t size, std::string& out);

// Appends "[" record "," record ... "]".
void serialize_mp3_metadata_list(std::span<const Mp3Metadata> records, std::string& out);

// The answer body of get_mp3_metadata: the list as JSON text, written into one buffer that
// starts at 128 bytes. Takes the list over and releases it. The error is a writer failure,
// which an in-memory buffer never has.
std::expected<std::string, std::string> mp3_metadata_list_response(std::vector<Mp3Metadata>&& list);

// --- reading -----------------------------------------------------------------------------

// A record from a JSON object, or from a JSON array of the eleven values in field order; any
// other value is refused. The error is the reader's message, e.g.
// "invalid type: string \"x\", expected struct Mp3Metadata" or "missing field `path`".
std::expected<Mp3Metadata, std::string> deserialize_mp3_metadata_map(const nlohmann::json& value);
std::expected<Mp3Metadata, std::string>
deserialize_mp3_metadata_seq(const nlohmann::json::array_t& elements);

// Appends "struct Mp3Metadata", the reader's name for what it expects.
void mp3_metadata_expecting(std::string& out);

} // namespace brumo::mp3
