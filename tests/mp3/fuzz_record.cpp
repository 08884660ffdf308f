// Any bytes, parsed as JSON the way the bridge parses a message, then read as a record and, when
// that succeeds, written and read back.

#include "mp3/metadata.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value =
        nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return 0;
    }
    auto record = brumo::mp3::deserialize_mp3_metadata_map(value);
    if (!record) {
        return 0;
    }
    std::string text;
    brumo::mp3::serialize_mp3_metadata(*record, text);
    auto back = brumo::mp3::deserialize_mp3_metadata_map(nlohmann::json::parse(text));
    if (!back || !(*back == *record)) {
        std::abort(); // the writer and the reader disagree
    }
    return 0;
}
