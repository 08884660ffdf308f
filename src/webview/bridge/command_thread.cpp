/*
 * A single thread takes tasks off a mutex-guarded queue and runs each with the lock released,
 * sleeping on a condition variable while the queue is empty.
 */
#include "webview/bridge/command_thread.hpp"

#include <pthread.h>

namespace brumo::webview {

CommandThread::CommandThread(std::string name) {
    // Started in the body, so the members the loop reads are already constructed.
    thread_ = std::thread([this, name = std::move(name)] {
        // Linux keeps at most 15 bytes of a thread name.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        loop();
    });
}

CommandThread::~CommandThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CommandThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void CommandThread::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // Tested before the queue is read: the destructor empties it, so front() would have no
            // element to give.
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
