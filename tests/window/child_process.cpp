/*
 * Runs a program in a process group of its own, with its three standard streams on pipes. No
 * thread reads in the background: output moves only when pump() is called, which wait_for_line()
 * and wait() do in a loop until their deadline. pump() splits stdout into lines_ and gathers
 * stderr as one text. An exit status is collected once by reap() and kept in status_, which ends
 * later waits. A descriptor of -1 marks a stream that is closed.
 */
#include "child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace brumo::test {

ChildProcess::ChildProcess(const Options& options) {
    int in[2], out[2], err[2];
    // The pipe ends close themselves at exec, but the copies dup2 puts on descriptors 0 to 2 do
    // not inherit that flag and stay open for the program.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    // Child and parent both set the group, so it exists whichever of them runs first and
    // kill_all() can signal it by negative pid.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (const auto& name : options.unset_env) {
            ::unsetenv(name.c_str());
        }
        for (const auto& [name, value] : options.set_env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const auto& arg : options.argv) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        // execvp needs the closing null and returns only on failure; the child then exits with
        // 127, which wait() reports like any other status.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // With the child's ends closed here, reading can reach end of file once the last writer is
    // gone.
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_fd_ = err[0];
    if (options.close_stdout) {
        ::close(stdout_);
        stdout_ = -1;
    }
}

ChildProcess::~ChildProcess() {
    kill_all();
    for (int fd : {stdin_, stdout_, stderr_fd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void ChildProcess::kill_all() {
    if (pid_ > 0 && running()) {
        ::kill(-pid_, SIGKILL);
        reap(true);
    }
    if (pid_ > 0) {
        // Helpers of the program (web processes, the session bus) may outlive it.
        ::kill(-pid_, SIGKILL);
    }
}

bool ChildProcess::send_line(const std::string& line) {
    if (stdin_ < 0) {
        return false;
    }
    std::string text = line + "\n";
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(stdin_, data, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Waits for output once, for at most the timeout. False means that both streams have ended; a
// timeout still gives true.
bool ChildProcess::pump(std::chrono::milliseconds timeout) {
    pollfd fds[2];
    int count = 0;
    if (stdout_ >= 0) {
        fds[count++] = {stdout_, POLLIN, 0};
    }
    if (stderr_fd_ >= 0) {
        fds[count++] = {stderr_fd_, POLLIN, 0};
    }
    if (count == 0) {
        return false;
    }
    int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return true;
    }
    for (int i = 0; i < count; ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        char buffer[65536];
        ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        bool is_out = fds[i].fd == stdout_;
        if (n <= 0) {
            ::close(fds[i].fd);
            (is_out ? stdout_ : stderr_fd_) = -1;
            continue;
        }
        if (!is_out) {
            stderr_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        partial_.append(buffer, static_cast<std::size_t>(n));
        // For "ab\ncd" this stores "ab" and keeps "cd" until its newline arrives.
        for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
    }
    return stdout_ >= 0 || stderr_fd_ >= 0;
}

std::optional<std::string>
ChildProcess::wait_for_line(const std::function<bool(const std::string&)>& match,
                            std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // consumed_ lasts across calls, so a line passed over by one search is not offered to the
        // next.
        while (consumed_ < lines_.size()) {
            const std::string& line = lines_[consumed_++];
            if (match(line)) {
                return line;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        if (!pump(std::min(left, std::chrono::milliseconds(200))) && consumed_ >= lines_.size()) {
            return std::nullopt;
        }
    }
}

void ChildProcess::reap(bool block) {
    if (status_) {
        return;
    }
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (done == pid_) {
        // A death by signal becomes 128 plus its number: SIGKILL, 9, gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        reap(false);
        if (status_) {
            // Collect what is left on the streams (the last lines, the stderr line).
            for (int i = 0; i < 5 && pump(std::chrono::milliseconds(50)); ++i) {
            }
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        // Reading while waiting keeps a program with much output from blocking on a full pipe and
        // never exiting.
        pump(std::chrono::milliseconds(50));
    }
}

} // namespace brumo::test
