#include "webview/bridge/task_threads.hpp"

#include <algorithm>
#include <pthread.h>

namespace brumo::webview {

TaskThreads::TaskThreads(std::string name, unsigned count) {
    for (unsigned i = 0; i < std::max(count, 1u); ++i) {
        threads_.emplace_back([this, name] {
            // Linux keeps at most 15 bytes of a thread name.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            loop();
        });
    }
}

TaskThreads::~TaskThreads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void TaskThreads::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void TaskThreads::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace brumo::webview
