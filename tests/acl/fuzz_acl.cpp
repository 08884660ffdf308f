// Feeds arbitrary bytes to the readers of capabilities and manifests, to the access check as a
// key, and to the pattern and scope tests; aborts when an admitted key or path breaks the rules.
#include "webview/acl/acl.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace brumo::acl;

bool below_music(std::string_view path) {
    return normalize_path(path).starts_with("/music/");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ResolvedAcl acl = resolve_main_capability();
    static const CallScope music{Scope{{nlohmann::json{{"path", "/music/**"}}}, {}}, Scope{}};
    std::string_view input(reinterpret_cast<const char*>(data), size);

    (void)parse_capability(input);
    (void)parse_manifest(input);

    auto admitted = check(acl, Caller{input, "main", "main", true});
    if (admitted && !acl.allowed.contains(input))
        std::abort();
    if (!admitted && admitted.error() != refusal_text(input))
        std::abort();

    // "pattern\ntext"
    std::size_t cut = input.find('\n');
    std::string_view pattern = input.substr(0, cut);
    std::string_view text = cut == std::string_view::npos ? input : input.substr(cut + 1);
    (void)glob_match(pattern, text, GlobMode::Text);
    (void)glob_match(pattern, text, GlobMode::Path);
    if (glob_match("/music/**", text, GlobMode::Path) && !below_music(text))
        std::abort();
    if (path_allowed(music, text) &&
        (!below_music(text) || text.find('\0') != std::string_view::npos))
        std::abort();
    if (!glob_match("**", text, GlobMode::Path))
        std::abort();
    // a rooted pattern admits rooted paths only
    if (glob_match("/**", text, GlobMode::Path) &&
        (text.empty() || (text[0] != '/' && text[0] != '\\')))
        std::abort();
    // normalising twice changes nothing
    std::string once = normalize_path(text);
    if (normalize_path(once) != once)
        std::abort();
    return 0;
}
