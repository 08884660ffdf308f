/*
 * Converts records of audio file details to JSON text and back, with exact refusal messages when
 * the input does not fit. Writing appends to a string the caller owns, and the list form builds on
 * the single-record form. Reading accepts an object with named members or an array with values by
 * position; both go through one dispatcher that picks the rule for a field by its index. That
 * index, the position in the name table, ties together the names, the rules, the array form and
 * the check for required members. The first refusal ends the reading, and no partly filled record
 * is returned.
 */
#include "mp3/metadata.hpp"

#include "mp3/json_text.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace brumo::mp3 {

namespace {

using nlohmann::json;
using value_t = json::value_t;

// The order is a contract: read_field's cases, the positions in the array form and the list of
// required indexes all count by it, and serialize_mp3_metadata writes its keys in the same order.
// Moving or adding a name means changing those too.
constexpr std::array<std::string_view, mp3_metadata_field_count> field_names = {
    "path",     "filename", "title",     "artist",  "album",      "year",
    "duration", "size",     "is_locked", "bitrate", "sample_rate"};

constexpr std::string_view expecting_text = "struct Mp3Metadata";

template <typename Int> void append_integer(std::string& out, Int value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// An absent value is written as null, so the key is present in each record.
template <typename Int> void append_optional(std::string& out, const std::optional<Int>& value) {
    if (value) {
        append_integer(out, *value);
    } else {
        out += "null";
    }
}

void append_optional_text(std::string& out, const std::optional<std::string>& value) {
    if (value) {
        append_json_string(out, *value);
    } else {
        out += "null";
    }
}

// --- value rules, one per field type ---------------------------------------------------------

using Refusal = std::optional<std::string>; // the reader's message, or nothing when accepted

// `into` is changed only when the value is accepted. null is refused here like any other wrong
// type: "invalid type: null, expected a string".
Refusal read_text(const json& v, std::string& into) {
    if (!v.is_string()) {
        return invalid_type_message(v, "a string");
    }
    into = v.get_ref<const std::string&>();
    return std::nullopt;
}

// null is a valid value that clears the field; the other non-string kinds are refused.
Refusal read_optional_text(const json& v, std::optional<std::string>& into) {
    if (v.is_null()) {
        into.reset();
        return std::nullopt;
    }
    if (!v.is_string()) {
        return invalid_type_message(v, "a string");
    }
    into = v.get_ref<const std::string&>();
    return std::nullopt;
}

// An integer of type Int: JSON integers in range, an out-of-range message for other integers,
// the wrong-type message for everything else (floating point included, even when whole).
template <typename Int> Refusal read_integer(const json& v, Int& into, std::string_view expected) {
    constexpr auto lo = std::numeric_limits<Int>::min();
    constexpr auto hi = std::numeric_limits<Int>::max();
    if (v.type() == value_t::number_unsigned) {
        const auto u = v.get<std::uint64_t>();
        // The limit is never negative, so widening it to 64 unsigned bits loses nothing. A year of
        // 3000000000 exceeds 2147483647 and gives "invalid value: integer `3000000000`, expected
        // i32".
        if (u > static_cast<std::uint64_t>(hi)) {
            return invalid_value_message(v, expected);
        }
        into = static_cast<Int>(u);
        return std::nullopt;
    }
    if (v.type() == value_t::number_integer) {
        const auto s = v.get<std::int64_t>();
        if constexpr (std::numeric_limits<Int>::is_signed) {
            if (s < static_cast<std::int64_t>(lo) || s > static_cast<std::int64_t>(hi)) {
                return invalid_value_message(v, expected);
            }
        } else {
            // The sign has to be tested before the cast: for a 64-bit unsigned field, -1 would
            // turn into 18446744073709551615, which is not above the limit, and would be accepted.
            if (s < 0 || static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(hi)) {
                return invalid_value_message(v, expected);
            }
        }
        into = static_cast<Int>(s);
        return std::nullopt;
    }
    // A float ends here even when it is whole: 2024.0 for a year gives "invalid type: floating
    // point `2024.0`, expected i32".
    return invalid_type_message(v, expected);
}

template <typename Int>
Refusal read_optional_integer(const json& v, std::optional<Int>& into, std::string_view expected) {
    if (v.is_null()) {
        into.reset();
        return std::nullopt;
    }
    // Read into a local first, so that a refused value leaves `into` as it was.
    Int value{};
    if (auto refusal = read_integer(v, value, expected)) {
        return refusal;
    }
    into = value;
    return std::nullopt;
}

Refusal read_boolean(const json& v, bool& into) {
    if (!v.is_boolean()) {
        return invalid_type_message(v, "a boolean");
    }
    into = v.get<bool>();
    return std::nullopt;
}

Refusal read_field(int index, const json& v, Mp3Metadata& r) {
    switch (index) {
    case 0:
        return read_text(v, r.path);
    case 1:
        return read_text(v, r.filename);
    case 2:
        return read_optional_text(v, r.title);
    case 3:
        return read_optional_text(v, r.artist);
    case 4:
        return read_optional_text(v, r.album);
    case 5:
        return read_optional_integer(v, r.year, "i32");
    case 6:
        return read_optional_integer(v, r.duration, "u64");
    case 7:
        return read_integer(v, r.size, "u64");
    case 8:
        return read_boolean(v, r.is_locked);
    case 9:
        return read_optional_integer(v, r.bitrate, "u32");
    case 10:
        return read_optional_integer(v, r.sample_rate, "u32");
    // An index without a case accepts the value and stores nothing. Both callers pass only indexes
    // below the field count, so a new field needs its own case or its value would be dropped
    // silently.
    default:
        return std::nullopt;
    }
}

} // namespace

std::string_view mp3_metadata_field_name(int index) {
    return index >= 0 && index < mp3_metadata_field_count ? field_names[index] : std::string_view{};
}

// The match is exact and case-sensitive. An unknown key gives the field count, one past the last
// valid index, so callers must compare before using the result as an index.
int mp3_metadata_field_index(std::string_view key) {
    for (int i = 0; i < mp3_metadata_field_count; ++i) {
        if (field_names[i] == key) {
            return i;
        }
    }
    return mp3_metadata_field_count;
}

// The whole-record writer calls this too, so a year written alone and one inside a record have the
// same form.
void serialize_mp3_metadata_year(const std::optional<std::int32_t>& year, std::string& out) {
    append_optional(out, year);
}

void serialize_mp3_metadata_size(std::uint64_t size, std::string& out) {
    append_integer(out, size);
}

// The keys are literals that need no escaping; only text values go through the JSON string writer.
// The text is appended without clearing `out`, which lets the list writer collect its records in
// one buffer.
void serialize_mp3_metadata(const Mp3Metadata& r, std::string& out) {
    out += "{\"path\":";
    append_json_string(out, r.path);
    out += ",\"filename\":";
    append_json_string(out, r.filename);
    out += ",\"title\":";
    append_optional_text(out, r.title);
    out += ",\"artist\":";
    append_optional_text(out, r.artist);
    out += ",\"album\":";
    append_optional_text(out, r.album);
    out += ",\"year\":";
    serialize_mp3_metadata_year(r.year, out);
    out += ",\"duration\":";
    append_optional(out, r.duration);
    out += ",\"size\":";
    serialize_mp3_metadata_size(r.size, out);
    out += ",\"is_locked\":";
    out += r.is_locked ? "true" : "false";
    out += ",\"bitrate\":";
    append_optional(out, r.bitrate);
    out += ",\"sample_rate\":";
    append_optional(out, r.sample_rate);
    out += '}';
}

// An empty list gives "[]".
void serialize_mp3_metadata_list(std::span<const Mp3Metadata> records, std::string& out) {
    out += '[';
    bool first = true;
    for (const auto& r : records) {
        if (!first) {
            out += ',';
        }
        first = false;
        serialize_mp3_metadata(r, out);
    }
    out += ']';
}

std::expected<std::string, std::string>
mp3_metadata_list_response(std::vector<Mp3Metadata>&& list) {
    // Taking the records into a local makes this function their owner, so they can be released as
    // soon as the text is built instead of living on with the caller.
    std::vector<Mp3Metadata> records = std::move(list);
    std::string body;
    body.reserve(128);
    serialize_mp3_metadata_list(records, body);
    records.clear();
    // clear() destroys the records but keeps the vector's storage; this asks for that back as
    // well.
    records.shrink_to_fit();
    return body;
}

void mp3_metadata_expecting(std::string& out) {
    out += expecting_text;
}

std::expected<Mp3Metadata, std::string>
deserialize_mp3_metadata_seq(const nlohmann::json::array_t& elements) {
    Mp3Metadata record;
    for (int i = 0; i < mp3_metadata_field_count; ++i) {
        // Optional fields need their place too, filled with null. Elements are checked in order,
        // so a wrong type early on is reported before a short length: [5] fails on the type of the
        // path, while ["a","b"] gives "invalid length 2, expected struct Mp3Metadata with 11
        // elements".
        if (static_cast<std::size_t>(i) >= elements.size()) {
            std::string expected;
            mp3_metadata_expecting(expected);
            expected += " with 11 elements";
            return std::unexpected(invalid_length_message(elements.size(), expected));
        }
        if (auto refusal = read_field(i, elements[i], record)) {
            return std::unexpected(std::move(*refusal));
        }
    }
    // Surplus elements are noticed only after the first eleven were accepted; twelve give "invalid
    // length 12, expected fewer elements in array".
    if (elements.size() > static_cast<std::size_t>(mp3_metadata_field_count)) {
        return std::unexpected(invalid_length_message(elements.size(), "fewer elements in array"));
    }
    return record;
}

std::expected<Mp3Metadata, std::string> deserialize_mp3_metadata_map(const nlohmann::json& value) {
    if (value.is_array()) {
        return deserialize_mp3_metadata_seq(value.get_ref<const json::array_t&>());
    }
    if (!value.is_object()) {
        std::string expected;
        mp3_metadata_expecting(expected);
        return std::unexpected(invalid_type_message(value, expected));
    }
    Mp3Metadata record;
    // Presence is tracked apart from the record, because a member that was given as null and one
    // that was left out look the same in an optional field.
    std::array<bool, mp3_metadata_field_count> seen{};
    // The parsed object holds each key once and iterates in byte order of the keys, so a type
    // failure is found in that order and before any missing field.
    for (const auto& [key, member] : value.get_ref<const json::object_t&>()) {
        const int index = mp3_metadata_field_index(key);
        // Unknown members are skipped whatever their value, so extra data does not cause a
        // refusal.
        if (index == mp3_metadata_field_count) {
            continue;
        }
        if (seen[index]) {
            return std::unexpected(duplicate_field_message(key));
        }
        seen[index] = true;
        // With both a bad "size" and a bad "bitrate", the message is about "bitrate", which sorts
        // first.
        if (auto refusal = read_field(index, member, record)) {
            return std::unexpected(std::move(*refusal));
        }
    }
    // These are path, filename, size and is_locked, the fields that cannot be null. The order
    // decides which one is named when several are missing: an empty object gives "missing field
    // `path`". The other fields may be left out and keep the value a new record starts with.
    for (int required : {0, 1, 7, 8}) {
        if (!seen[required]) {
            return std::unexpected(missing_field_message(field_names[required]));
        }
    }
    return record;
}

} // namespace brumo::mp3
