// brumo-test-host as a browser of another origin, or another program on the machine, would
// meet it: requests that do not name the host by its address, or that lack the token, get
// nothing, the page that carries the token included.
#include "../window/child_process.hpp"
#include "support/temp_dir.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

namespace brumo::test {
namespace {

using namespace std::chrono_literals;

// One HTTP/1.1 exchange on a fresh connection; the whole answer, headers first.
std::string http_exchange(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

int status_of(const std::string& answer) {
    return answer.starts_with("HTTP/1.1 ") ? std::atoi(answer.c_str() + 9) : 0;
}

std::string body_of(const std::string& answer) {
    std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

class TestHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ = std::make_unique<ChildProcess>(ChildProcess::Options{
            {BRUMO_TEST_HOST_PROGRAM, "--picker-folder", dir_.path().string()},
            {{"TMPDIR", dir_.path().string()}},
            {},
            false});
        auto line = host_->wait_for_line(
            [](const std::string& l) { return l.starts_with("BRUMO_TEST_HOST "); }, 30s);
        ASSERT_TRUE(line.has_value()) << host_->stderr_text();
        auto ready = nlohmann::json::parse(line->substr(16));
        token_ = ready["token"];
        std::string url = ready["url"];
        ASSERT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
        port_ = std::atoi(url.c_str() + 17);
    }

    std::string request(const std::string& method, const std::string& target,
                        const std::string& host, const std::vector<std::string>& headers = {},
                        const std::string& body = "") {
        std::string text =
            method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
        for (const std::string& header : headers) {
            text += header + "\r\n";
        }
        if (!body.empty() || method == "POST") {
            text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        }
        return http_exchange(port_, text + "\r\n" + body);
    }

    std::string own() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string token() const { return "X-Brumo-Token: " + token_; }

    TempDir dir_;
    std::unique_ptr<ChildProcess> host_;
    std::string token_;
    int port_ = 0;
};

TEST_F(TestHostTest, OnlyRequestsForItsOwnAddressGetThePageAndOnlyWithTheTokenTheBridge) {
    const std::string log = R"({"cmd":"log_to_file","args":{"msg":"x"}})";
    const std::string origin = "Origin: http://" + own();
    struct Case {
        const char* name;
        std::string method, target, host;
        std::vector<std::string> headers;
        std::string body;
        int status;
    };
    for (const Case& c : std::vector<Case>{
             {"page", "GET", "/", own(), {}, "", 200},
             // A name that rebinds to 127.0.0.1 must not get the page with the token in it.
             {"page for another name",
              "GET",
              "/",
              "evil.example:" + std::to_string(port_),
              {},
              "",
              403},
             {"asset for another name", "GET", "/favicon.svg", "localhost", {}, "", 403},
             {"bridge", "POST", "/__brumo__/invoke", own(), {token(), origin}, log, 200},
             {"bridge without the token", "POST", "/__brumo__/invoke", own(), {origin}, log, 403},
             {"bridge with a wrong token",
              "POST",
              "/__brumo__/invoke",
              own(),
              {"X-Brumo-Token: 0", origin},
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
              {},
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
        if (c.status == 403) {
            EXPECT_EQ(answer.find(token_), std::string::npos) << c.name;
        }
    }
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
        std::string answer = request("GET", target, own());
        EXPECT_EQ(status_of(answer), 200) << target;
        EXPECT_EQ(answer.find("root:"), std::string::npos) << target;
        EXPECT_NE(answer.find("Content-Type: text/html"), std::string::npos) << target;
    }
}

} // namespace
} // namespace brumo::test
