// plugin:window|...: size and position of the window, and what it can tell about itself.
#include "lib/router.hpp"
#include "mp3/json_text.hpp"
#include "webview/plugins/args.hpp"
#include "webview/plugins/core.hpp"
#include "webview/plugins/window_bound.hpp"

#include <cmath>
#include <functional>
#include <map>

namespace brumo::webview::plugins {
namespace {

// Having no monitor is an answer, not a failure: the page gets null. A monitor without a name
// likewise keeps its "name" member, set to null.
nlohmann::json monitor_json(const std::optional<Monitor>& monitor) {
    if (!monitor) {
        return nullptr;
    }
    return {{"name", monitor->name ? nlohmann::json(*monitor->name) : nlohmann::json(nullptr)},
            {"size", size_json(monitor->size)},
            {"position", position_json(monitor->position)},
            {"workArea",
             {{"position", position_json(monitor->work_area_position)},
              {"size", size_json(monitor->work_area_size)}}},
            {"scaleFactor", monitor->scale_factor}};
}

// The type test has to come first, since get<double>() throws on a value that is not a number.
bool finite_number(const nlohmann::json& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

// {"Logical": {a, b}} or {"Physical": {a, b}} with two finite numbers.
std::expected<std::tuple<double, double, bool>, std::string>
read_pair(const PluginCall& call, const char* first, const char* second) {
    // The result leads to the JSON inside the call, so v below is a reference and nothing is
    // copied.
    auto value = required_arg(call, "value");
    if (!value) {
        return std::unexpected(value.error());
    }
    const nlohmann::json& v = **value;
    for (const char* unit : {"Logical", "Physical"}) {
        // Exactly one member is allowed, so an object holding both units is refused. For width and
        // height, {"Logical": {"width": 800, "height": 600}} gives (800, 600, true); under
        // "Physical" the last value would be false.
        if (!v.is_object() || v.size() != 1 || !v.contains(unit)) {
            continue;
        }
        const nlohmann::json& inner = v[unit];
        // The contains tests must precede the indexing, because operator[] on a const JSON object
        // is undefined for a key that is not there.
        if (!inner.is_object() || !inner.contains(first) || !inner.contains(second) ||
            !finite_number(inner[first]) || !finite_number(inner[second])) {
            // The one member has already matched this unit, so the other unit cannot match; go
            // straight to the error.
            break;
        }
        return std::tuple{inner[first].get<double>(), inner[second].get<double>(),
                          std::string_view(unit) == "Logical"};
    }
    return std::unexpected(argument_error_text(
        "value", call.command,
        std::string("expected {\"Logical\": {\"") + first + "\", \"" + second +
            "\"}} or {\"Physical\": {...}} with numbers, found " + mp3::describe_json_value(v)));
}

// The base class owns setup and invoke and turns calls away while there is no window, so the
// methods here use window_ without testing it.
class WindowPlugin final : public WindowBoundPlugin {
  public:
    std::string_view name() const override { return "window"; }

  private:
    void invoke_on_window(PluginCall call) override {
        // Answered before the label is read, as a page may ask this without knowing any label. The
        // list has one entry, the host's single window.
        if (call.command == "get_all_windows") {
            call.resolve(nlohmann::json::array({window_->label()}));
            return;
        }
        // Every other command names its window.
        auto label = string_arg(call, "label");
        if (!label) {
            call.reject(label.error());
            return;
        }
        // An exact comparison: a label differing in case or by a space is not found.
        if (*label != window_->label()) {
            call.reject("window not found: " + *label);
            return;
        }
        auto answer = answer_for(call);
        if (answer) {
            call.resolve(*answer);
        } else {
            call.reject(answer.error());
        }
    }

    // Fits the window's plain success or failure to the JSON result of answer_for; success becomes
    // null, which the page receives as its answer.
    std::expected<nlohmann::json, std::string> done(std::expected<void, std::string> result) {
        if (!result) {
            return std::unexpected(result.error());
        }
        return nullptr;
    }

    // Commands that need arguments, an action or a monitor are picked out here by name. Whatever
    // is left falls through to state_getter, which also refuses unknown names, so a new command
    // must be placed before that last line or in the getter table.
    std::expected<nlohmann::json, std::string> answer_for(const PluginCall& call) {
        const std::string& c = call.command;
        if (c == "set_size") {
            auto pair = read_pair(call, "width", "height");
            if (!pair) {
                return std::unexpected(pair.error());
            }
            auto [width, height, logical] = *pair;
            // Zero is refused as well as negative sizes. set_position has no such test, since a
            // monitor to the left of or above the origin has negative coordinates.
            if (width <= 0 || height <= 0) {
                return std::unexpected(
                    argument_error_text("value", c, "the width and height must be above 0"));
            }
            // The numbers go on in the unit the page used, with the flag telling which; no scaling
            // is done here.
            return done(window_->set_size({width, height, logical}));
        }
        if (c == "set_position") {
            auto pair = read_pair(call, "x", "y");
            if (!pair) {
                return std::unexpected(pair.error());
            }
            auto [x, y, logical] = *pair;
            return done(window_->set_position({x, y, logical}));
        }
        if (c == "center") {
            return done(window_->center());
        }
        if (c == "internal_toggle_maximize") {
            return done(window_->toggle_maximize());
        }
        if (c == "available_monitors") {
            nlohmann::json list = nlohmann::json::array();
            for (const Monitor& m : window_->monitors()) {
                // monitor_json takes an optional, so each monitor is copied into a temporary one
                // for the call.
                list.push_back(monitor_json(m));
            }
            return list;
        }
        if (c == "current_monitor") {
            return monitor_json(window_->current_monitor());
        }
        if (c == "primary_monitor") {
            return monitor_json(window_->primary_monitor());
        }
        if (c == "monitor_from_point") {
            return monitor_from_point(call);
        }
        if (c == "cursor_position") {
            // Unlike a missing monitor, which is answered with null, a missing cursor position
            // rejects the call.
            auto position = window_->cursor_position();
            if (!position) {
                return std::unexpected(std::string("the cursor position is not available"));
            }
            return position_json(*position);
        }
        return state_getter(call);
    }

    // Finds the first monitor whose full area, not its work area, holds the point. The point is
    // compared as given with the physical position and size, so it has to be in physical pixels.
    std::expected<nlohmann::json, std::string> monitor_from_point(const PluginCall& call) {
        auto x = required_arg(call, "x");
        auto y = required_arg(call, "y");
        if (!x) {
            return std::unexpected(x.error());
        }
        if (!y) {
            return std::unexpected(y.error());
        }
        if (!finite_number(**x) || !finite_number(**y)) {
            return std::unexpected(argument_error_text("x", call.command, "expected numbers"));
        }
        double px = (*x)->get<double>(), py = (*y)->get<double>();
        for (const Monitor& m : window_->monitors()) {
            // The left and top edges belong to the monitor, the right and bottom edges do not.
            // With a monitor at x = 0, 1920 wide, and another at x = 1920, the point 1919 is on
            // the first and 1920 on the second, so a shared edge is never claimed twice. Where
            // monitors overlap, the earlier one in the list wins.
            if (px >= m.position.x && py >= m.position.y && px < m.position.x + m.size.width &&
                py < m.position.y + m.size.height) {
                return monitor_json(m);
            }
        }
        // A point outside all monitors is a valid question, answered with null.
        return nullptr;
    }

    std::expected<nlohmann::json, std::string> state_getter(const PluginCall& call) {
        using Getter = std::function<nlohmann::json(const WindowState&)>;
        // Built once, on the first call that gets here, and then kept. The lambdas capture nothing
        // and take the state as a parameter, so the table holds nothing of a particular window or
        // call.
        static const std::map<std::string, Getter, std::less<>> getters = {
            {"inner_size", [](const WindowState& s) { return size_json(s.inner_size); }},
            {"outer_size", [](const WindowState& s) { return size_json(s.outer_size); }},
            {"inner_position",
             [](const WindowState& s) { return position_json(s.inner_position); }},
            {"outer_position",
             [](const WindowState& s) { return position_json(s.outer_position); }},
            {"scale_factor", [](const WindowState& s) { return nlohmann::json(s.scale_factor); }},
            {"title", [](const WindowState& s) { return nlohmann::json(s.title); }},
            {"theme", [](const WindowState& s) { return nlohmann::json(s.theme); }},
            {"is_always_on_top",
             [](const WindowState& s) { return nlohmann::json(s.always_on_top); }},
            {"is_closable", [](const WindowState& s) { return nlohmann::json(s.closable); }},
            {"is_decorated", [](const WindowState& s) { return nlohmann::json(s.decorated); }},
            {"is_enabled", [](const WindowState& s) { return nlohmann::json(s.enabled); }},
            {"is_focused", [](const WindowState& s) { return nlohmann::json(s.focused); }},
            {"is_fullscreen", [](const WindowState& s) { return nlohmann::json(s.fullscreen); }},
            {"is_maximizable", [](const WindowState& s) { return nlohmann::json(s.maximizable); }},
            {"is_maximized", [](const WindowState& s) { return nlohmann::json(s.maximized); }},
            {"is_minimizable", [](const WindowState& s) { return nlohmann::json(s.minimizable); }},
            {"is_minimized", [](const WindowState& s) { return nlohmann::json(s.minimized); }},
            {"is_resizable", [](const WindowState& s) { return nlohmann::json(s.resizable); }},
            {"is_visible", [](const WindowState& s) { return nlohmann::json(s.visible); }},
        };
        auto it = getters.find(call.command);
        // The lookup uses the bare command, while the refusal quotes the call's key. The state is
        // fetched only after a getter is found, so an unknown command does not query the window.
        if (it == getters.end()) {
            return std::unexpected(not_implemented_text(call.key));
        }
        return it->second(window_->state());
    }
};

} // namespace

// The class is local to this source, so this is how the rest of the program gets one. Its window
// stays null until setup has run.
std::unique_ptr<Plugin> make_window_plugin() {
    return std::make_unique<WindowPlugin>();
}

} // namespace brumo::webview::plugins
