// Threads that run queued tasks. With one thread (the own commands) tasks run one at a time in
// the order they arrived, so a long scan never blocks the window's event loop and two commands
// never overlap; with several (the plug-ins' workers) they start in that order and run side by
// side, except that the tasks of one resource run one at a time in their order.
#pragma once

#include "webview/bridge/plugin.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace brumo::webview {

class TaskThreads final : public Workers {
  public:
    explicit TaskThreads(std::string name, unsigned count = 1);
    // Finishes the tasks that are running, drops the ones still waiting, joins.
    ~TaskThreads() override;
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;

    // Queues a task. A task must not let an exception escape (the runtime's and the plug-ins'
    // tasks catch everything at their edge).
    void post(std::function<void()> task) override;
    void post_for_resource(std::uint32_t id, std::function<void()> task) override;

  private:
    // A task, or the turn of a resource whose next task is the first of its queue.
    struct Turn {
        std::function<void()> task;
        std::optional<std::uint32_t> resource;
    };

    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Turn> turns_;
    // The resources with a task waiting or running: at most one turn of each is queued or
    // running at a time, which keeps their tasks one after the other.
    std::unordered_map<std::uint32_t, std::deque<std::function<void()>>> resources_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace brumo::webview
