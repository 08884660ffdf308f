/*
 * Matches wildcard patterns against plain text and against paths, and brings paths into a lexical
 * normal form. Both modes share match_segment, which walks one string and goes back to the latest
 * '*' on a mismatch. Path mode first cuts pattern and text into components with split_path, then
 * fills a table from the last pattern component backwards. normalize_path uses the same split, so
 * it reads a path just as the matcher does. All of this works on characters alone: the file system
 * is not asked, so symbolic links are not followed.
 */
#include "webview/acl/glob.hpp"

#include "webview/acl/path_parts.hpp"

#include <cstdint>
#include <vector>

namespace brumo::acl {
namespace detail {

namespace {

bool is_drive(std::string_view part) {
    return part.size() == 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

} // namespace

// Cuts a path at '/' and '\' and drops empty parts, so "a//b/" gives a and b. With resolve_dots it
// also works off "." and "..": "a/../../b" pushes a, pops it, keeps the second ".." and ends as
// "../b".
PathParts split_path(std::string_view text, bool resolve_dots) {
    PathParts out;
    // Only a leading separator counts; "C:/x" is not absolute here, and its drive is an ordinary
    // first component.
    out.absolute = !text.empty() && is_separator(text.front());
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_separator(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !is_separator(text[i]))
            ++i;
        std::string_view part = text.substr(start, i - start);
        if (part.empty())
            continue;
        if (resolve_dots && part == ".")
            continue;
        if (resolve_dots && part == "..") {
            // At the floor there is nothing left to remove: no parts yet, an unresolved "..", or a
            // lone drive. "/.." stays at the root and "C:/.." stays at "C:", while a relative ".."
            // is kept.
            bool at_floor = out.parts.empty() || out.parts.back() == ".." ||
                            (out.parts.size() == 1 && !out.absolute && is_drive(out.parts[0]));
            if (!at_floor)
                out.parts.pop_back();
            else if (!out.absolute && !(out.parts.size() == 1 && is_drive(out.parts[0])))
                out.parts.push_back(part); // a relative path keeps what it cannot resolve
            continue;
        }
        out.parts.push_back(part);
    }
    return out;
}

} // namespace detail

namespace {

// Length of the UTF-8 sequence at text[i] and its code point; a stray byte counts alone.
std::size_t decode(std::string_view text, std::size_t i, char32_t& cp) {
    auto b = static_cast<std::uint8_t>(text[i]);
    std::size_t len = b < 0x80           ? 1
                      : (b >> 5) == 0x6  ? 2
                      : (b >> 4) == 0xE  ? 3
                      : (b >> 3) == 0x1E ? 4
                                         : 0;
    // An invalid lead byte or a sequence cut off by the end of the text is taken as one character
    // with the byte's value. The result is never 0, so callers always advance.
    if (len == 0 || i + len > text.size()) {
        cp = b;
        return 1;
    }
    char32_t value = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        auto c = static_cast<std::uint8_t>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            cp = b;
            return 1;
        }
        value = (value << 6) | (c & 0x3F);
    }
    cp = value;
    return len;
}

// A bracket class starting at pattern[p] == '['. Returns the index just after its ']', or
// npos when the class is not closed (then the '[' stands for itself).
std::size_t match_class(std::string_view pattern, std::size_t p, char32_t cp, bool& matched) {
    std::size_t i = p + 1;
    bool negate = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negate)
        ++i;
    bool found = false;
    bool first = true;
    // The first flag lets a ']' right after the opening (or after the negation) be a member, so
    // "[]a]" matches ']' or 'a'.
    while (i < pattern.size() && (first || pattern[i] != ']')) {
        first = false;
        char32_t low;
        i += decode(pattern, i, low);
        char32_t high = low;
        // A '-' just before the closing ']' is no range but a plain member, as in "[a-]".
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
            i += 1;
            i += decode(pattern, i, high);
        }
        if (low <= cp && cp <= high)
            found = true;
    }
    // matched is left untouched here, so the caller must test for npos first.
    if (i >= pattern.size())
        return std::string_view::npos;
    matched = found != negate;
    return i + 1;
}

// Wildcard match of one segment: '*' any run, '?' one character, '[...]' a class.
bool match_segment(std::string_view pattern, std::string_view text) {
    constexpr auto npos = std::string_view::npos;
    // star_p is the pattern position after the latest '*', star_t the text position where its run
    // currently ends. Only the latest star is kept, since lengthening an earlier one could not
    // match anything more.
    std::size_t p = 0, t = 0, star_p = npos, star_t = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            char c = pattern[p];
            if (c == '*') {
                while (p < pattern.size() && pattern[p] == '*')
                    ++p;
                star_p = p;
                star_t = t;
                continue;
            }
            char32_t cp;
            std::size_t len = decode(text, t, cp);
            if (c == '?') {
                ++p;
                t += len;
                continue;
            }
            if (c == '[') {
                bool matched = false;
                std::size_t end = match_class(pattern, p, cp, matched);
                if (end != npos) {
                    // A closed class that does not match falls through to the backtracking below;
                    // it is not retried as a literal '['.
                    if (matched) {
                        p = end;
                        t += len;
                        continue;
                    }
                } else if (text[t] == '[') {
                    ++p;
                    ++t;
                    continue;
                }
            } else if (c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (star_p == npos)
            return false;
        char32_t skipped;
        // Lets the star take one more whole character and retries. For "*ab" on "aab", 'b' fails
        // against the second 'a', star_t moves to 1, and "ab" then matches.
        star_t += decode(text, star_t, skipped);
        t = star_t;
        p = star_p;
    }
    // The text is used up, so only stars, which may match nothing, can remain in the pattern.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool match_path(std::string_view pattern, std::string_view text) {
    // The pattern keeps its dots. A "." in it matches no component of the text, and a ".." matches
    // only one that the text could not resolve.
    detail::PathParts pat = detail::split_path(pattern, false);
    detail::PathParts txt = detail::split_path(text, true);
    const auto& P = pat.parts;
    const auto& T = txt.parts;
    const std::size_t m = P.size(), n = T.size();
    // A relative pattern opening with "**" matches from any root; a rooted one only rooted
    // paths ("/**" must not admit "../etc/passwd").
    bool leading_globstar = m > 0 && P[0] == "**" && !pat.absolute;
    if (!leading_globstar && pat.absolute != txt.absolute)
        return false;

    // next[j]: P[i+1..] matches T[j..]; row[j]: P[i..] matches T[j..].
    std::vector<char> next(n + 1, 0), row(n + 1, 0);
    // With no pattern left, only an empty rest of the text matches.
    next[n] = 1;
    for (std::size_t i = m; i-- > 0;) {
        if (P[i] == "**") {
            bool trailing = i == m - 1 && i > 0; // "a/**" needs something below a
            row[n] = trailing ? 0 : next[n];
            for (std::size_t j = n; j-- > 0;)
                row[j] = trailing ? 1 : (next[j] || row[j + 1]);
        } else {
            row[n] = 0;
            for (std::size_t j = n; j-- > 0;)
                row[j] = next[j + 1] && match_segment(P[i], T[j]);
        }
        // Each pass rewrites row completely, so old values do no harm. After the last pass the
        // result is in next, also when the pattern has no components.
        std::swap(row, next);
    }
    return next[0] != 0;
}

} // namespace

bool glob_match(std::string_view pattern, std::string_view text, GlobMode mode) {
    return mode == GlobMode::Path ? match_path(pattern, text) : match_segment(pattern, text);
}

// Joins the resolved parts with '/'. "/" comes back as "/", while "" and "a/.." leave nothing and
// become ".".
std::string normalize_path(std::string_view path) {
    detail::PathParts parts = detail::split_path(path, true);
    std::string out = parts.absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts.parts[i];
    }
    // Returning a fresh string (not assigning into `out`) keeps g++ 12's -Wrestrict quiet.
    return out.empty() ? std::string(".") : out;
}

} // namespace brumo::acl
