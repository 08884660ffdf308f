// read_audio_file: the whole file as Base64.

#include "log/crash_log.hpp"
#include "mp3/command_errors.hpp"
#include "mp3/commands.hpp"
#include "mp3/io/base64.hpp"
#include "mp3/path_text.hpp"
#include "platform/platform.hpp"

namespace brumo::mp3 {

std::expected<std::string, CommandError> read_audio_file(std::string path) {
    append_crash_log(texts::audio_called(path));
    const auto file = fs_path(path);
    if (!file) {
        return std::unexpected(texts::read_failed(file.error()));
    }
    auto bytes = platform::read_whole_file(*file);
    if (!bytes) {
        return std::unexpected(texts::read_failed(bytes.error()));
    }
    std::string encoded;
    {
        // Takes the bytes over from the outer variable, which would otherwise hold them until the
        // function returns. The raw and encoded forms exist together only inside this block.
        const std::string contents = std::move(*bytes);
        // The encoder gets a bare pointer and cannot grow the string, so the full encoded size
        // must be in place before it writes.
        encoded.resize(base64_encoded_size(contents.size()));
        base64_encode_to({reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()},
                         encoded.data());
    } // the file's bytes are released before the answer is written
    return encoded;
}

} // namespace brumo::mp3
