// Shell-style wildcard patterns for window labels, URLs and paths.
#pragma once

#include <string>
#include <string_view>

namespace brumo::acl {

enum class GlobMode {
    // '*' matches any run of characters, '/' included: labels and URLs ("https://*").
    Text,
    // Paths: '/' and '\' separate components; the text is first normalised lexically
    // (normalize_path). '*', '?' and '[...]' stay within one component; a whole component
    // "**" matches any number of components, so "**" alone matches every path at every depth
    // and on every drive, while "/music/**" matches what lies below /music, not /music itself.
    // A pattern that begins with a separator matches only paths that do ("/**" too).
    Path,
};

// '?' matches one character (a UTF-8 sequence counts as one), '[abc]', '[a-z]', '[!a]' or
// '[^a]' one character of a class; a '[' without its ']' stands for itself. Case-sensitive.
bool glob_match(std::string_view pattern, std::string_view text, GlobMode mode = GlobMode::Text);

// Lexical normal form of a path: '\' becomes '/', runs of separators collapse, "." components
// go, ".." removes the component before it and never climbs above the root (or a leading
// drive such as "C:"), no trailing separator. "/music/../etc" -> "/etc".
std::string normalize_path(std::string_view path);

} // namespace brumo::acl
