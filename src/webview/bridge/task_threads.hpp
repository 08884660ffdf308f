// Threads that run queued tasks. With one thread (the own commands) tasks run one at a time in
// the order they arrived, so a long scan never blocks the window's event loop and two commands
// never overlap; with several (the plug-ins' workers) they start in that order and run side by
// side.
#pragma once

#include "webview/bridge/plugin.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace brumo::webview
