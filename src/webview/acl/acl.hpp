// Access control of the web-view layer: permission manifests, the main window's capability,
// the resolved access list, the access check and the plug-ins' scope tests.
#pragma once

#include "webview/acl/capability.hpp"
#include "webview/acl/check.hpp"
#include "webview/acl/glob.hpp"
#include "webview/acl/manifest.hpp"
#include "webview/acl/resolved.hpp"
#include "webview/acl/scope.hpp"
