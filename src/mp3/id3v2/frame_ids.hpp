#pragma once

#include <string>
#include <string_view>

namespace brumo::id3v2::detail {

// The version 2.3 id of a version 2.2 frame (TT2 gives TIT2, PIC gives APIC); the id unchanged
// when version 2.3 has no such frame.
std::string v23_id_for_v22(std::string_view id);

// Text frames whose version 2.2 and 2.3 values are separated by "/" (ID3v2.3 section 4.2.1).
bool is_slash_separated_list(std::string_view id);

} // namespace brumo::id3v2::detail
