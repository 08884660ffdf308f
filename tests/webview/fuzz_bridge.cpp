// Feeds arbitrary message texts to the bridge as the page would post them: the nesting bound,
// the parser, the access check and every plug-in's argument reading and refusal texts. Each
// message must get exactly one answer, soon, in valid JSON. The file-system plug-in's scopes
// admit only paths below a folder that does not exist, so nothing on disk is touched; own
// commands reach a router that knows none of them.
#include "fakes.hpp"
#include "webview/plugins/dialog.hpp"
#include "webview/plugins/fs.hpp"
#include "webview/plugins/opener.hpp"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

using namespace brumo;

struct Bridge {
    Context context;
    test::FakeWindow window;
    test::FakeDialogs dialogs;
    test::FakeOpener opener;
    webview::ResourceTable resources;
    std::unique_ptr<webview::Runtime> runtime;

    Bridge() {
        context.acl = acl::resolve_main_capability();
        for (auto& [number, scope] : context.acl.command_scopes) {
            scope.allow = {{{"path", "/nonexistent-brumo-fuzz/**"}}};
        }
        webview::AppSpec spec;
        spec.plugins.push_back(webview::plugins::opener_init());
        spec.plugins.push_back(webview::plugins::dialog_init());
        spec.plugins.push_back(std::move(*webview::plugins::fs_init("fs")));
        spec.invoke_handler = [](CommandRequest&) { return false; };
        webview::Services services{nullptr, &dialogs, &opener, &window, &resources};
        // No main loop: answers from other threads are run where they arrive.
        runtime = std::make_unique<webview::Runtime>(std::move(spec), context, services,
                                                     [](std::function<void()> task) { task(); });
        if (!runtime->setup_plugins()) {
            std::abort();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bridge bridge;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        int answers = 0;
        std::string json;
    };
    auto outcome = std::make_shared<Outcome>();
    bridge.runtime->handle_message(text, test::Host::own_page(), [outcome](bool, std::string json) {
        std::lock_guard lock(outcome->mutex);
        ++outcome->answers;
        outcome->json = std::move(json);
        outcome->done.notify_all();
    });
    std::unique_lock lock(outcome->mutex);
    if (!outcome->done.wait_for(lock, std::chrono::seconds(5),
                                [&] { return outcome->answers > 0; })) {
        std::abort(); // a call that never came back, or one that hangs
    }
    if (outcome->answers != 1 || !nlohmann::json::accept(outcome->json)) {
        std::abort();
    }
    lock.unlock();
    bridge.window.sizes.clear();
    bridge.window.positions.clear();
    bridge.dialogs.opened.clear();
    bridge.dialogs.messages.clear();
    bridge.opener.urls.clear();
    bridge.opener.paths.clear();
    bridge.opener.revealed.clear();
    return 0;
}
