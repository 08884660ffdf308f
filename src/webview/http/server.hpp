// The test host's HTTP/1.1 server: one request per connection, each connection on its own
// thread, and every part of a request bounded in size and time, so that no client (another
// user on the machine included) can hold the host or fill its memory. A request is judged by
// its head before its body is read.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brumo::webview::http {

struct Request {
    std::string method;
    std::string target;  // as sent: path, then "?" and the query
    std::string path;    // the target up to "?" or "#"
    std::string query;   // after "?", up to "#"
    std::string version; // "HTTP/1.1" or "HTTP/1.0"
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;

    // The first value of a header (any case), or "".
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
    // The value of one parameter of the query ("a=1&b=2"), not decoded; nothing when absent.
    std::optional<std::string> query_value(std::string_view name) const;
    // The value of one cookie of the Cookie header; nothing when absent.
    std::optional<std::string> cookie(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string content_type = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

Response text_response(int status, std::string text);

struct Limits {
    std::size_t max_head_bytes = 16 * 1024; // request line and headers
    std::size_t max_body_bytes = 64 * 1024 * 1024;
    std::chrono::milliseconds head_time{5'000};    // for the whole head, however it trickles
    std::chrono::milliseconds body_time{60'000};   // for the whole body
    std::chrono::milliseconds write_stall{30'000}; // a response the client stops reading
    std::size_t max_connections = 128;
};

// Judges a request whose head has arrived, before its body is read: a response refuses it
// there; nothing lets the body be read and the handler run.
using Gate = std::function<std::optional<Response>(const Request&)>;
using Handler = std::function<Response(const Request&)>;

class Server {
  public:
    explicit Server(Limits limits = {});
    // Stops listening and waits for the connections' threads.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on an IPv4 address; port 0 takes a free one. The port, or what failed.
    std::expected<int, std::string> listen(const std::string& address, int port);
    // Accepts connections until the listening socket fails; each runs on its own thread.
    void serve(Gate gate, Handler handler);

  private:
    void connection(int fd);
    // A connection's end: one fewer running.
    void ended();

    Limits limits_;
    Gate gate_;
    Handler handler_;
    int listener_ = -1;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t active_ = 0;
};

} // namespace brumo::webview::http
