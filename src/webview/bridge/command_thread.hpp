// One thread that runs the own commands one at a time, in the order they arrived, so that a
// long scan never blocks the window's event loop and two commands never overlap.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace brumo::webview {

class CommandThread {
  public:
    explicit CommandThread(std::string name = "brumo-commands");
    // Finishes the task that is running, drops the ones still waiting, joins.
    ~CommandThread();
    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;

    // Queues a task; tasks run strictly in the order they were posted. A task must not let an
    // exception escape (the runtime's tasks catch everything at their edge).
    void post(std::function<void()> task);

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace brumo::webview
