// Scope tests of the plug-ins: a path or URL is admitted when an allow entry of the command
// scope or the plug-in-wide scope matches it and no deny entry of either does.
#pragma once

#include "webview/acl/check.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brumo::acl {

// Resolves a base-directory variable of a path pattern ("AUDIO" for "$AUDIO/**") to a folder.
// Without a resolver, or when it gives nothing, an allow pattern with a variable matches no
// path and a deny pattern with one matches every path (refusing is the safe side).
using BaseDirectoryResolver = std::function<std::optional<std::string>(std::string_view name)>;

// Path entries are {"path": pattern}, matched in GlobMode::Path against the lexically
// normalised path. A path holding a NUL byte is never admitted (the system would cut it short
// there, so it could name another file than the one matched).
bool path_allowed(const CallScope&, std::string_view path,
                  const BaseDirectoryResolver& base_dirs = {});

// URL entries are {"url": pattern}, matched against the whole URL text in GlobMode::Text.
bool url_allowed(const CallScope&, std::string_view url);

// The plug-ins' refusals, each finished with the path or URL as the page sent it:
// "forbidden path: " (file system; its commands whose scopes hold no allow entry refuse every
// path), "Not allowed to open path " and "Not allowed to open url " (opener).
std::expected<void, std::string> check_fs_path(const CallScope&, std::string_view path,
                                               const BaseDirectoryResolver& base_dirs = {});
std::expected<void, std::string> check_opener_path(const CallScope&, std::string_view path);
std::expected<void, std::string> check_opener_url(const CallScope&, std::string_view url);

} // namespace brumo::acl
