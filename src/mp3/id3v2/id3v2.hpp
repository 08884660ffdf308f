#pragma once

// The ID3v2 tag codec: everything callers need in one include.

#include "mp3/id3v2/error.hpp"  // IWYU pragma: export
#include "mp3/id3v2/frame.hpp"  // IWYU pragma: export
#include "mp3/id3v2/reader.hpp" // IWYU pragma: export
#include "mp3/id3v2/tag.hpp"    // IWYU pragma: export
#include "mp3/id3v2/writer.hpp" // IWYU pragma: export
