// brumo-test-host as a browser of another origin, another program on the machine, or a
// hostile client would meet it: requests that do not name the host by its address, or that
// lack the token or the page secret, get nothing, the page that carries the token included;
// a request is judged by its head before its body is read; nothing a client sends holds the
// host or takes it down. Run as root, the host runs as "nobody", as the browser tests run it.
#include "../window/child_process.hpp"
#include "support/temp_dir.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace brumo::test {
namespace {

using namespace std::chrono_literals;

int connect_to(int port, std::chrono::seconds read_timeout = 15s) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // A host that never answers fails the test instead of hanging it.
    timeval tv{static_cast<time_t>(read_timeout.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_text(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct Ending {
    std::string text;
    bool closed = false; // the host ended the connection (not the read timeout, not an error)
};

// Everything the host sends until it closes (or the read timeout passes).
Ending read_to_end(int fd) {
    Ending ending;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            ending.closed = n == 0;
            return ending;
        }
        ending.text.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string read_answer(int fd) {
    return read_to_end(fd).text;
}

// One HTTP/1.1 exchange on a fresh connection; the whole answer, headers first.
std::string http_exchange(int port, const std::string& request) {
    int fd = connect_to(port);
    std::string answer;
    if (fd >= 0 && send_text(fd, request)) {
        answer = read_answer(fd);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return answer;
}

int status_of(const std::string& answer) {
    return answer.starts_with("HTTP/1.1 ") ? std::atoi(answer.c_str() + 9) : 0;
}

std::string body_of(const std::string& answer) {
    std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

bool as_root() {
    return ::geteuid() == 0;
}

void give_to_nobody(const std::filesystem::path& path) {
    const passwd* user = ::getpwnam("nobody");
    const group* group = ::getgrnam("nogroup");
    ASSERT_NE(user, nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(::chown(path.c_str(), user->pw_uid, group->gr_gid), 0) << path;
}

// Sets the soft limit on the number of processes of the host's user for process `pid` (none:
// up to the hard limit). Done as that user, who may always lower and raise it again: root
// here may lack the right to change the limits of another user's process.
bool set_process_limit(pid_t pid, std::optional<rlim_t> most) {
    const passwd* nobody = as_root() ? ::getpwnam("nobody") : nullptr;
    const group* nogroup = as_root() ? ::getgrnam("nogroup") : nullptr;
    if (as_root() && (nobody == nullptr || nogroup == nullptr)) {
        return false;
    }
    pid_t child = ::fork();
    if (child == 0) {
        if (nobody != nullptr &&
            (::setgroups(0, nullptr) != 0 ||
             ::setresgid(nogroup->gr_gid, nogroup->gr_gid, nogroup->gr_gid) != 0 ||
             ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)) {
            ::_exit(1);
        }
        rlimit limit{};
        if (::prlimit(pid, RLIMIT_NPROC, nullptr, &limit) != 0) {
            ::_exit(2);
        }
        limit.rlim_cur = most ? *most : limit.rlim_max;
        ::_exit(::prlimit(pid, RLIMIT_NPROC, &limit, nullptr) == 0 ? 0 : 3);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class TestHostTest : public ::testing::Test {
  protected:
    // What the host is started with besides the picker's folder.
    virtual std::vector<std::string> host_arguments() const { return {}; }

    void SetUp() override {
        std::vector<std::string> argv = {BRUMO_TEST_HOST_PROGRAM, "--picker-folder",
                                         dir_.path().string()};
        for (const std::string& arg : host_arguments()) {
            argv.push_back(arg);
        }
        if (as_root()) {
            // Never as root: a host that runs with root's rights hands them to its page.
            BRUMO_REQUIRE_PROGRAM("setpriv");
            give_to_nobody(dir_.path());
            argv.insert(argv.begin(),
                        {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        }
        host_ = std::make_unique<ChildProcess>(
            ChildProcess::Options{argv, {{"TMPDIR", dir_.path().string()}}, {}, false});
        auto line = host_->wait_for_line(
            [](const std::string& l) { return l.starts_with("BRUMO_TEST_HOST "); }, 30s);
        ASSERT_TRUE(line.has_value()) << host_->stderr_text();
        auto ready = nlohmann::json::parse(line->substr(16));
        token_ = ready["token"];
        page_url_ = ready["url"];
        ASSERT_TRUE(page_url_.starts_with("http://127.0.0.1:")) << page_url_;
        port_ = std::atoi(page_url_.c_str() + 17);
        std::size_t query = page_url_.find("/?brumo-secret=");
        ASSERT_NE(query, std::string::npos) << page_url_;
        secret_ = page_url_.substr(query + 15);
        ASSERT_EQ(secret_.size(), 64u);
    }

    std::string request(const std::string& method, const std::string& target,
                        const std::string& host, const std::vector<std::string>& headers = {},
                        const std::string& body = "") {
        return http_exchange(port_, head(method, target, host, headers, body.size()) + body);
    }

    std::string head(const std::string& method, const std::string& target, const std::string& host,
                     const std::vector<std::string>& headers, std::size_t body_size) const {
        std::string text =
            method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
        for (const std::string& header : headers) {
            text += header + "\r\n";
        }
        if (body_size > 0 || method == "POST") {
            text += "Content-Length: " + std::to_string(body_size) + "\r\n";
        }
        return text + "\r\n";
    }

    // A bridge call as the page makes it; the answer's JSON body.
    nlohmann::json invoke(const std::string& message) {
        std::string answer =
            request("POST", "/__brumo__/invoke", own(), {token(), origin()}, message);
        EXPECT_EQ(status_of(answer), 200) << answer.substr(0, 300);
        return nlohmann::json::parse(body_of(answer), nullptr, false);
    }

    bool host_running() { return !host_->wait(100ms).has_value(); }

    std::string own() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string token() const { return "X-Brumo-Token: " + token_; }
    std::string origin() const { return "Origin: http://" + own(); }
    std::string cookie() const {
        return "Cookie: other=1; brumo-secret-" + std::to_string(port_) + "=" + secret_;
    }
    std::string with_secret(const std::string& path) const {
        return path + "?brumo-secret=" + secret_;
    }

    TempDir dir_;
    std::unique_ptr<ChildProcess> host_;
    std::string token_, secret_, page_url_;
    int port_ = 0;
};

TEST_F(TestHostTest, OnlyTheOneWithTheSecretGetsThePageAndOnlyWithTheTokenTheBridge) {
    const std::string log = R"({"cmd":"log_to_file","args":{"msg":"x"}})";
    struct Case {
        const char* name;
        std::string method, target, host;
        std::vector<std::string> headers;
        std::string body;
        int status;
    };
    for (const Case& c : std::vector<Case>{
             {"page with the secret", "GET", with_secret("/"), own(), {}, "", 200},
             {"page with the secret's cookie", "GET", "/", own(), {cookie()}, "", 200},
             {"asset with the secret's cookie", "GET", "/favicon.svg", own(), {cookie()}, "", 200},
             // Any local user can reach the port: without the secret, not even the page.
             {"page without the secret", "GET", "/", own(), {}, "", 403},
             {"page with a wrong secret", "GET", "/?brumo-secret=00", own(), {}, "", 403},
             {"page with the token instead", "GET", "/", own(), {token()}, "", 403},
             {"asset without the secret", "GET", "/favicon.svg", own(), {}, "", 403},
             {"page posted to", "POST", with_secret("/"), own(), {}, "", 405},
             // A name that rebinds to 127.0.0.1 must not get the page with the token in it.
             {"page for another name",
              "GET",
              with_secret("/"),
              "evil.example:" + std::to_string(port_),
              {},
              "",
              403},
             {"bridge", "POST", "/__brumo__/invoke", own(), {token(), origin()}, log, 200},
             {"bridge without the token", "POST", "/__brumo__/invoke", own(), {origin()}, log, 403},
             {"bridge with the secret but not the token",
              "POST",
              with_secret("/__brumo__/invoke"),
              own(),
              {cookie(), origin()},
              log,
              403},
             {"bridge with a wrong token",
              "POST",
              "/__brumo__/invoke",
              own(),
              {"X-Brumo-Token: 0", origin()},
              log,
              403},
             {"bridge for another name",
              "POST",
              "/__brumo__/invoke",
              "evil.example",
              {token(), "Origin: http://evil.example"},
              log,
              403},
             {"message boxes without the token",
              "GET",
              "/__brumo_test__/messages",
              own(),
              {cookie()},
              "",
              403},
             {"picker without the token",
              "POST",
              "/__brumo_test__/picker",
              own(),
              {},
              R"({"folder":"/"})",
              403},
             {"message boxes", "GET", "/__brumo_test__/messages", own(), {token()}, "", 200},
         }) {
        std::string answer = request(c.method, c.target, c.host, c.headers, c.body);
        EXPECT_EQ(status_of(answer), c.status) << c.name << "\n" << answer.substr(0, 300);
        if (c.status != 200) {
            EXPECT_EQ(answer.find(token_), std::string::npos) << c.name;
        }
    }
    // The secret in the address becomes a cookie for the page's own requests.
    std::string page = request("GET", with_secret("/"), own());
    EXPECT_NE(page.find("\r\nSet-Cookie: brumo-secret-" + std::to_string(port_) + "=" + secret_ +
                        "; Path=/; HttpOnly; SameSite=Strict\r\n"),
              std::string::npos)
        << page.substr(0, 500);
    EXPECT_NE(body_of(page).find(token_), std::string::npos);
    // Only the one accepted bridge call was logged.
    std::vector<std::uint8_t> logged = read_file(dir_ / "brumo_crash_log.txt");
    EXPECT_EQ(std::string(logged.begin(), logged.end()), "FRONTEND: x\n");
}

TEST_F(TestHostTest, TheBridgeAnswersAPageOfAnotherOriginWithTheAclText) {
    std::string answer = request("POST", "/__brumo__/invoke", own(), {token()},
                                 R"({"cmd":"log_to_file","args":{"msg":"x"}})");
    EXPECT_EQ(status_of(answer), 200);
    EXPECT_EQ(nlohmann::json::parse(body_of(answer), nullptr, false),
              (nlohmann::json{{"ok", false}, {"value", "Command log_to_file not allowed by ACL"}}));
}

TEST_F(TestHostTest, PathsNameAssetsOrTheShellNeverAFile) {
    for (const char* target : {"/../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
                               "/assets/..%2f..%2f..%2fetc%2fpasswd", "/..\\..\\etc\\passwd"}) {
        std::string answer = request("GET", target, own(), {cookie()});
        EXPECT_EQ(status_of(answer), 200) << target;
        EXPECT_EQ(answer.find("root:"), std::string::npos) << target;
        EXPECT_NE(answer.find("Content-Type: text/html"), std::string::npos) << target;
    }
}

TEST_F(TestHostTest, ARequestIsJudgedByItsHeadBeforeItsBodyIsRead) {
    // A gigabyte announced, not a byte of it sent: the answer must come all the same.
    struct Case {
        const char* name;
        std::vector<std::string> headers;
        int status;
    };
    for (const Case& c : std::vector<Case>{
             {"without the token", {"Content-Length: 1073741824"}, 403},
             {"over the bound", {token(), origin(), "Content-Length: 1073741824"}, 413},
             {"chunked", {token(), origin(), "Transfer-Encoding: chunked"}, 411},
         }) {
        int fd = connect_to(port_);
        ASSERT_GE(fd, 0);
        std::string text = "POST /__brumo__/invoke HTTP/1.1\r\nHost: " + own() + "\r\n";
        for (const std::string& header : c.headers) {
            text += header + "\r\n";
        }
        ASSERT_TRUE(send_text(fd, text + "\r\n"));
        std::string answer = read_answer(fd);
        ::close(fd);
        EXPECT_EQ(status_of(answer), c.status) << c.name << "\n" << answer;
    }
    // A head without an end is cut off at its bound.
    int fd = connect_to(port_);
    ASSERT_GE(fd, 0);
    send_text(fd,
              "GET / HTTP/1.1\r\nHost: " + own() + "\r\nX-Long: " + std::string(64 * 1024, 'a'));
    EXPECT_EQ(status_of(read_answer(fd)), 431);
    ::close(fd);
    EXPECT_TRUE(host_running());
}

// Clients that send their heads a byte at a time and never finish.
class SlowClients {
  public:
    SlowClients(int port, const std::string& host, int count) {
        for (int i = 0; i < count; ++i) {
            int fd = connect_to(port);
            if (fd >= 0) {
                send_text(fd, "GET / HTTP/1.1\r\nHost: " + host + "\r\n");
                fds_.push_back(fd);
            }
        }
    }
    ~SlowClients() {
        for (int fd : fds_) {
            ::close(fd);
        }
    }
    const std::vector<int>& fds() const { return fds_; }

  private:
    std::vector<int> fds_;
};

// With a head time far longer than any read of the test waits.
class LongHeadTimeTest : public TestHostTest {
  protected:
    std::vector<std::string> host_arguments() const override { return {"--head-time", "600000"}; }
};

TEST_F(LongHeadTimeTest, SlowClientsHoldOnlyTheirOwnConnections) {
    SlowClients slow(port_, own(), 40);
    ASSERT_EQ(slow.fds().size(), 40u);
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            for (int fd : slow.fds()) {
                send_text(fd, "X");
            }
            std::this_thread::sleep_for(200ms);
        }
    });
    // Served while every slow client still holds its connection: a page that waited behind
    // them would get no answer within the read's timeout.
    std::string answer = request("GET", with_secret("/"), own());
    stop = true;
    trickle.join();
    EXPECT_EQ(status_of(answer), 200);
    for (int fd : slow.fds()) {
        char byte;
        ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        EXPECT_TRUE(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            << "a slow client was answered or dropped already";
    }
}

class ShortHeadTimeTest : public TestHostTest {
  protected:
    std::vector<std::string> host_arguments() const override { return {"--head-time", "300"}; }
};

TEST_F(ShortHeadTimeTest, AHeadThatTakesTooLongGets408AndTheConnectionEnds) {
    SlowClients slow(port_, own(), 10);
    ASSERT_EQ(slow.fds().size(), 10u);
    // However they trickle, each is sent away once its whole head has taken too long. Each
    // stops sending once the host has answered, so that nothing it sends after the host has
    // gone resets the connection before the answer is read.
    std::vector<std::optional<Ending>> endings(slow.fds().size());
    for (int round = 0; round < 300; ++round) {
        bool all = true;
        for (std::size_t i = 0; i < slow.fds().size(); ++i) {
            if (endings[i]) {
                continue;
            }
            pollfd p{slow.fds()[i], POLLIN, 0};
            if (::poll(&p, 1, 0) == 1) {
                endings[i] = read_to_end(slow.fds()[i]);
            } else {
                send_text(slow.fds()[i], "X");
                all = false;
            }
        }
        if (all) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    for (const auto& ending : endings) {
        ASSERT_TRUE(ending.has_value()) << "a slow client was never sent away";
        EXPECT_EQ(status_of(ending->text), 408) << ending->text;
        EXPECT_EQ(body_of(ending->text), "the request head took too long");
        EXPECT_TRUE(ending->closed) << "the host kept the connection open";
    }
    EXPECT_EQ(status_of(request("GET", with_secret("/"), own())), 200);
}

TEST_F(TestHostTest, AHeadOfTheRequestLineAloneHasNoHeaders) {
    struct Case {
        std::string head;
        int status;
        std::string body;
    };
    for (const Case& c : std::vector<Case>{
             {"GET / HTTP/1.1\r\n\r\n", 400, "an HTTP/1.1 request needs a Host header"},
             // HTTP/1.0 needs no Host; this host admits only requests that name it.
             {"GET " + with_secret("/") + " HTTP/1.0\r\n\r\n", 403, "forbidden"},
         }) {
        std::string answer = http_exchange(port_, c.head);
        EXPECT_EQ(status_of(answer), c.status) << c.head << "\n" << answer;
        EXPECT_EQ(body_of(answer), c.body) << c.head;
    }
    EXPECT_TRUE(host_running());
}

TEST_F(TestHostTest, AConnectionWithoutAThreadIsTurnedAwayAndTheHostServesOn) {
    // No new thread for the host (its user's process limit), as for "nobody" on a busy
    // machine.
    ASSERT_TRUE(set_process_limit(host_->pid(), 1));
    // More connections than the host runs at once: none of the refused ones may stay counted.
    std::vector<int> statuses;
    for (int i = 0; i < 140; ++i) {
        statuses.push_back(status_of(request("GET", with_secret("/"), own())));
    }
    ASSERT_TRUE(set_process_limit(host_->pid(), std::nullopt));
    EXPECT_EQ(statuses, std::vector<int>(140, 503));
    ASSERT_TRUE(host_running()) << host_->stderr_text();
    EXPECT_EQ(status_of(request("GET", with_secret("/"), own())), 200);
}

TEST_F(TestHostTest, ADeeplyNestedValueIsRefusedAndTheHostLivesOn) {
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    for (const std::string& message : {
             R"({"cmd":"plugin:resources|close","args":{"rid":)" + deep + "}}",
             R"({"cmd":"plugin:fs|write","args":{"rid":)" + deep + R"(,"data":[1]}})",
             R"({"cmd":"log_to_file","args":{"msg":)" + deep + "}}",
         }) {
        nlohmann::json answer = invoke(message);
        EXPECT_EQ(answer, (nlohmann::json{{"ok", false},
                                          {"value", "invalid bridge message: arrays and objects "
                                                    "nest deeper than 128 levels"}}))
            << message.substr(0, 60);
        ASSERT_TRUE(host_running()) << "the host ended";
    }
    EXPECT_EQ(invoke(R"({"cmd":"log_to_file","args":{"msg":"still here"}})"),
              (nlohmann::json{{"ok", true}, {"value", nullptr}}));
}

TEST_F(TestHostTest, FileCallsOnAFifoAreRefusedAtOnceAndHoldNoOne) {
    std::filesystem::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(fifo.c_str(), 0666), 0);
    // More calls than any fixed set of workers: none of them may wait for a reader.
    std::vector<std::future<nlohmann::json>> answers;
    for (int i = 0; i < 24; ++i) {
        nlohmann::json args = {{"path", fifo.string()}};
        std::string key = "plugin:fs|open";
        if (i % 3 == 1) {
            key = "plugin:fs|write_file";
            args["data"] = {1, 2, 3};
        } else if (i % 3 == 2) {
            args["options"] = {{"write", true}};
        }
        std::string message = nlohmann::json{{"cmd", key}, {"args", args}}.dump();
        answers.push_back(
            std::async(std::launch::async, [this, message] { return invoke(message); }));
    }
    for (auto& answer : answers) {
        nlohmann::json value = answer.get();
        EXPECT_EQ(value["ok"], false) << value;
        EXPECT_TRUE(value["value"].get<std::string>().ends_with(
            "at path: " + fifo.string() + " with error: neither a regular file nor a folder"))
            << value;
    }
    EXPECT_EQ(invoke(R"({"cmd":"log_to_file","args":{"msg":"after"}})")["ok"], true);
}

} // namespace
} // namespace brumo::test
