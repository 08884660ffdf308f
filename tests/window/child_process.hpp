// A program started by a window test: its own process group, standard input to write to,
// standard output read line by line with time limits, standard error collected.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace brumo::test {

class ChildProcess {
  public:
    struct Options {
        std::vector<std::string> argv;
        std::map<std::string, std::string> set_env;
        std::vector<std::string> unset_env;
        // Close our end of its standard output at once, as a reader that went away does.
        bool close_stdout = false;
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess(); // kills the whole process group when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return !status_.has_value(); }
    pid_t pid() const { return pid_; }
    bool send_line(const std::string& line);
    // The next standard-output line that satisfies `match`, or nothing when the time runs out
    // or the program ends first. Every line read is kept in stdout_lines().
    std::optional<std::string> wait_for_line(const std::function<bool(const std::string&)>& match,
                                             std::chrono::milliseconds timeout);
    // The exit code (a signal counts as 128 + its number); nothing when it still runs.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    void kill_all();

    const std::vector<std::string>& stdout_lines() const { return lines_; }
    const std::string& stderr_text() const { return stderr_; }

  private:
    // Reads what is there (waiting at most `timeout`); false once both streams are closed.
    bool pump(std::chrono::milliseconds timeout);
    void reap(bool block);

    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1, stderr_fd_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::size_t consumed_ = 0;
    std::string stderr_;
    std::optional<int> status_;
};

} // namespace brumo::test
