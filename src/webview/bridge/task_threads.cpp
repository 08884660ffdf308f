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
        turns_.clear();
        resources_.clear();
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
        turns_.push_back({std::move(task), std::nullopt});
    }
    wake_.notify_one();
}

void TaskThreads::post_for_resource(std::uint32_t id, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        auto [queue, first] = resources_.try_emplace(id);
        queue->second.push_back(std::move(task));
        if (!first) {
            // Its turn is queued or running already; this task follows in that turn's line.
            return;
        }
        turns_.push_back({nullptr, id});
    }
    wake_.notify_one();
}

void TaskThreads::loop() {
    for (;;) {
        Turn turn;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !turns_.empty(); });
            if (stopping_) {
                return;
            }
            turn = std::move(turns_.front());
            turns_.pop_front();
            if (turn.resource) {
                auto& queue = resources_.at(*turn.resource);
                turn.task = std::move(queue.front());
                queue.pop_front();
            }
        }
        turn.task();
        if (turn.resource) {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            auto queue = resources_.find(*turn.resource);
            if (queue->second.empty()) {
                resources_.erase(queue);
            } else {
                // The resource's next task waits behind what came meanwhile, so that one busy
                // file does not keep a worker to itself. This thread takes a turn next anyway.
                turns_.push_back({nullptr, *turn.resource});
            }
        }
    }
}

} // namespace brumo::webview
