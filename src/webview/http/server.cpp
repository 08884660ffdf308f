/*
 * A small blocking HTTP/1.x server that answers one request per connection. One thread accepts;
 * each admitted connection gets a detached thread that reads the head, asks the gate, reads the
 * body, calls the handler, sends the answer and closes. The gate is asked before the body is
 * waited for, so a refusal costs no upload. listen must succeed before serve, which returns only
 * when accepting fails for good. The count of running connections, kept under the mutex, enforces
 * the connection limit and lets the destructor wait for the detached threads.
 */
#include "webview/http/server.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace brumo::webview::http {
namespace {

using Clock = std::chrono::steady_clock;

// Changes only A to Z, whatever the locale. Header names are stored in this form, so that lookups
// can compare them byte by byte.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Clients go by the number, so an unlisted status still works with "Unknown".
const char* reason(int status) {
    static constexpr std::pair<int, const char*> reasons[] = {
        {200, "OK"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {411, "Length Required"},
        {413, "Content Too Large"},
        {431, "Request Header Fields Too Large"},
    };
    for (const auto& [code, text] : reasons) {
        if (code == status) {
            return text;
        }
    }
    return "Unknown";
}

// Waits until `fd` is ready for `events` or the deadline passes; false on the deadline (which
// has then passed: callers tell a timeout by the clock) or a failure.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        auto now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        // Rounded up: a poll that woke a fraction of a millisecond early waits once more.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        // Also true for an error or hang-up on the socket; the recv or send that follows then
        // reports it.
        if (n > 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Closed is an orderly end by the client; Failed covers both a socket error and the deadline.
enum class ReadResult { Data, Closed, Failed };

// Some bytes of the connection before the deadline.
ReadResult read_some(int fd, std::string& into, std::size_t most, Clock::time_point deadline) {
    if (!wait_for(fd, POLLIN, deadline)) {
        return ReadResult::Failed;
    }
    // The string is grown by `most` first and cut back to what came: 100 bytes held, 4096 asked
    // for and 300 received leave 400. `most` must be above 0, because a recv of no bytes returns 0
    // and would look like Closed.
    std::size_t before = into.size();
    into.resize(before + most);
    ssize_t n;
    do {
        n = ::recv(fd, into.data() + before, most, 0);
    } while (n < 0 && errno == EINTR);
    into.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    return n > 0 ? ReadResult::Data : n == 0 ? ReadResult::Closed : ReadResult::Failed;
}

// Writes everything, giving up when the client has taken nothing for `stall`.
void write_all(int fd, std::string_view bytes, std::chrono::milliseconds stall) {
    while (!bytes.empty()) {
        if (!wait_for(fd, POLLOUT, Clock::now() + stall)) {
            return;
        }
        // MSG_NOSIGNAL turns a connection closed by the client into an error; without it SIGPIPE
        // would end the process by default. send may take only part of the bytes, and the loop
        // goes on with the rest.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void send_response(int fd, const Response& response, std::chrono::milliseconds stall) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       reason(response.status) + "\r\nContent-Type: " + response.content_type +
                       "\r\nContent-Length: " + std::to_string(response.body.size()) +
                       "\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    write_all(fd, head, stall);
    write_all(fd, response.body, stall);
}

// Answered at once, never waited on: the accept loop must not stall.
void turn_away(int fd) {
    static constexpr std::string_view busy = "HTTP/1.1 503 Service Unavailable\r\n"
                                             "Content-Length: 0\r\nConnection: close\r\n\r\n";
    (void)!::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

// Ends the connection so that the client still gets the answer when it is still sending (a
// body that was refused unread): no more output, then a short while of reading and dropping
// what comes, then the close.
void close_gracefully(int fd) {
    ::shutdown(fd, SHUT_WR);
    // Closing with unread input makes TCP send a reset, which can destroy an answer still on its
    // way. One deadline covers the whole loop, so this takes about half a second at most, and the
    // byte count ends it sooner for a client that sends fast.
    auto deadline = Clock::now() + std::chrono::milliseconds(500);
    std::string scrap;
    for (std::size_t dropped = 0; dropped < 1024 * 1024;) {
        scrap.clear();
        if (read_some(fd, scrap, 64 * 1024, deadline) != ReadResult::Data) {
            break;
        }
        dropped += scrap.size();
    }
    ::close(fd);
}

// The head "METHOD TARGET HTTP/1.x", then CRLF and a "Name: value" line each (none at all
// in a head of the request line alone); false when it is not.
bool parse_head(std::string_view head, Request& request) {
    // `head` comes without its closing blank line, so the last field has no CRLF after it and find
    // gives npos there.
    std::size_t end = head.find("\r\n");
    std::string_view line = head.substr(0, end);
    std::string_view fields =
        end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Exactly two spaces are allowed: "GET /a b HTTP/1.1" has three and is refused.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
        return false;
    }
    request.method = std::string(line.substr(0, first));
    request.target = std::string(line.substr(first + 1, second - first - 1));
    request.version = std::string(line.substr(second + 1));
    if (request.method.empty() || request.target.empty() ||
        (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")) {
        return false;
    }
    // `request.target` keeps the text as sent; path and query are cut from it without
    // percent-decoding. "/a?b=1#c" loses "#c" and gives path "/a" and query "b=1"; a "?" after the
    // "#" belongs to the fragment.
    std::string_view target = request.target;
    std::size_t fragment = target.find('#');
    target = target.substr(0, fragment);
    std::size_t question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) {
        request.query = std::string(target.substr(question + 1));
    }
    while (!fields.empty()) {
        std::size_t next = fields.find("\r\n");
        std::string_view field = fields.substr(0, next);
        fields = next == std::string_view::npos ? std::string_view() : fields.substr(next + 2);
        // An empty field has no colon, so it is refused before front() would read from it.
        std::size_t colon = field.find(':');
        // No folded lines and no space before the colon (RFC 9112, 5.1 and 5.2).
        if (colon == 0 || colon == std::string_view::npos || field.front() == ' ' ||
            field.front() == '\t' ||
            field.substr(0, colon).find_first_of(" \t") != std::string_view::npos) {
            return false;
        }
        request.headers.emplace_back(lower(field.substr(0, colon)),
                                     std::string(trim(field.substr(colon + 1))));
    }
    return true;
}

// The body's length from Content-Length: nothing when absent, an error when it is not one
// decimal number (or two different ones).
std::expected<std::optional<std::uint64_t>, int> content_length(const Request& request) {
    std::optional<std::uint64_t> length;
    for (const auto& [name, value] : request.headers) {
        if (name != "content-length") {
            continue;
        }
        // At most 18 digits, so the value fits 64 bits and stoull cannot throw. A list such as "5,
        // 5" is refused for its comma; two fields with "5" and "05" agree, as the parsed numbers
        // are compared.
        if (value.empty() || value.size() > 18 ||
            value.find_first_not_of("0123456789") != std::string::npos) {
            return std::unexpected(400);
        }
        std::uint64_t parsed = std::stoull(value);
        if (length && *length != parsed) {
            return std::unexpected(400);
        }
        length = parsed;
    }
    return length;
}

} // namespace

// Gives the first field of that name. An absent field and an empty one both give an empty string;
// has_header tells them apart.
std::string Request::header(std::string_view name) const {
    std::string wanted = lower(name);
    for (const auto& [key, value] : headers) {
        if (key == wanted) {
            return value;
        }
    }
    return {};
}

bool Request::has_header(std::string_view name) const {
    std::string wanted = lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& field) { return field.first == wanted; });
}

// The first match wins, and the value is returned as sent, without decoding. For "a=1&b", "a"
// gives "1", "b" gives an empty string and "c" gives nothing.
std::optional<std::string> Request::query_value(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        std::size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name) {
            return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
        }
    }
    return std::nullopt;
}

// Looks through the Cookie fields in order and returns the first match. Names are compared with
// case, and a part without "=" is skipped. Only the first "=" separates, so "k=a=b" gives "a=b"
// for "k".
std::optional<std::string> Request::cookie(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key != "cookie") {
            continue;
        }
        std::string_view rest = value;
        while (!rest.empty()) {
            std::size_t semicolon = rest.find(';');
            std::string_view pair = trim(rest.substr(0, semicolon));
            rest = semicolon == std::string_view::npos ? std::string_view()
                                                       : rest.substr(semicolon + 1);
            std::size_t eq = pair.find('=');
            if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) {
                return std::string(trim(pair.substr(eq + 1)));
            }
        }
    }
    return std::nullopt;
}

Response text_response(int status, std::string text) {
    Response response;
    response.status = status;
    response.body = std::move(text);
    return response;
}

Server::Server(Limits limits) : limits_(limits) {}

// The shutdown makes an accept4 that is still waiting return with an error, which ends serve. The
// wait then lasts until the last connection thread has counted itself out, since those threads use
// the limits, gate and handler of this object.
Server::~Server() {
    if (listener_ >= 0) {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return active_ == 0; });
}

// Returns the port that is really bound: with port 0 the system picks a free one, and getsockname
// reads it back into `where`. `listener_` is set only on success.
std::expected<int, std::string> Server::listen(const std::string& address, int port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    if (port < 0 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        return std::unexpected("not an IPv4 address and port: " + address + ":" +
                               std::to_string(port));
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::unexpected(std::string("no socket: ") + std::strerror(errno));
    }
    // SO_REUSEADDR lets a restarted server bind the port although old connections are still in
    // TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        // Read before the close, which may change errno.
        std::string error = std::strerror(errno);
        ::close(fd);
        return std::unexpected("cannot listen on " + address + ":" + std::to_string(port) + ": " +
                               error);
    }
    socklen_t size = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
    listener_ = fd;
    return ntohs(where.sin_port);
}

void Server::serve(Gate gate, Handler handler) {
    // Stored before the first connection thread starts. Those threads run side by side, so gate
    // and handler must stand concurrent calls.
    gate_ = std::move(gate);
    handler_ = std::move(handler);
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // These errors pass: a signal, a client that left before it was accepted, or a
            // shortage. Others, such as the one after the destructor's shutdown, end the loop.
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE ||
                errno == ENOBUFS || errno == ENOMEM) {
                if (errno != EINTR && errno != ECONNABORTED) {
                    // Out of descriptors for now: let running connections end first.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                continue;
            }
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // Checked and counted under one lock, and counted before the thread starts: the limit
            // holds, and the destructor cannot miss a thread that is about to run.
            if (active_ >= limits_.max_connections) {
                turn_away(fd);
                continue;
            }
            ++active_;
        }
        try {
            std::thread([this, fd] {
                connection(fd);
                ended();
            }).detach();
        } catch (const std::exception&) {
            // No thread to be had now (the user's process limit, memory): this connection is
            // turned away and the next one tries again.
            ended();
            turn_away(fd);
        }
    }
}

void Server::ended() {
    std::lock_guard lock(mutex_);
    // Notified with the mutex held, so the destructor cannot go on and destroy `idle_` while
    // notify_all is still at work.
    if (--active_ == 0) {
        idle_.notify_all();
    }
}

void Server::connection(int fd) {
    // Head and body of an answer go out in separate sends; without TCP_NODELAY a small body could
    // wait for the client's acknowledgement of the head.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Answers and closes. Each way out of this method goes through `finish` or a plain close,
    // once, because the number in `fd` may belong to another connection as soon as it is closed.
    auto finish = [&](const Response& response) {
        send_response(fd, response, limits_.write_stall);
        close_gracefully(fd);
    };

    // The head, within its size and its time however slowly it comes.
    auto head_deadline = Clock::now() + limits_.head_time;
    std::string data;
    std::size_t head_end = std::string::npos;
    while (head_end == std::string::npos) {
        if (data.size() >= limits_.max_head_bytes) {
            finish(text_response(431, "the request head is too large"));
            return;
        }
        // The blank line may be split between two reads, so the search starts 3 bytes back: when
        // 100 bytes end in CR LF CR, it starts at 97 and finds the end once the last LF arrives.
        std::size_t searched = data.size() >= 3 ? data.size() - 3 : 0;
        ReadResult got = read_some(fd, data, limits_.max_head_bytes - data.size(), head_deadline);
        if (got == ReadResult::Closed) {
            ::close(fd);
            return;
        }
        if (got == ReadResult::Failed) {
            // A connection that was opened and never used is closed without an answer; so is one
            // that failed before its deadline.
            if (Clock::now() >= head_deadline && !data.empty()) {
                finish(text_response(408, "the request head took too long"));
            } else {
                ::close(fd);
            }
            return;
        }
        head_end = data.find("\r\n\r\n", searched);
    }
    Request request;
    if (!parse_head(std::string_view(data).substr(0, head_end), request)) {
        finish(text_response(400, "not an HTTP/1.1 request"));
        return;
    }
    // RFC 9112, 3.2: an HTTP/1.1 request without a Host header is refused.
    if (request.version == "HTTP/1.1" && !request.has_header("host")) {
        finish(text_response(400, "an HTTP/1.1 request needs a Host header"));
        return;
    }
    // The gate sees method, target and headers, but `body` is still empty.
    if (std::optional<Response> refused = gate_(request)) {
        finish(*refused);
        return;
    }

    // The body: only with a length, only up to the bound, within its time.
    if (!request.header("transfer-encoding").empty()) {
        finish(text_response(411, "a body needs a Content-Length"));
        return;
    }
    auto length = content_length(request);
    if (!length) {
        finish(text_response(length.error(), "not a valid Content-Length"));
        return;
    }
    // No Content-Length means no body. A body of exactly max_body_bytes is still accepted.
    std::uint64_t wanted = length->value_or(0);
    if (wanted > limits_.max_body_bytes) {
        finish(text_response(413, "the body is larger than " +
                                      std::to_string(limits_.max_body_bytes) + " bytes"));
        return;
    }
    // 4 is the length of the CR LF CR LF that ends the head. The last read of the head may have
    // brought some or all of the body along, so reading goes on from there.
    request.body = data.substr(head_end + 4);
    if (request.body.size() > wanted) {
        // One request per connection: bytes past the body belong to nothing.
        request.body.resize(static_cast<std::size_t>(wanted));
    }
    auto body_deadline = Clock::now() + limits_.body_time;
    while (request.body.size() < wanted) {
        // Asks for no more than what is missing, in steps of 256 KiB: the buffer grows with what
        // arrives, not at once to the announced length.
        ReadResult got =
            read_some(fd, request.body,
                      std::min<std::size_t>(static_cast<std::size_t>(wanted) - request.body.size(),
                                            256 * 1024),
                      body_deadline);
        if (got != ReadResult::Data) {
            if (got == ReadResult::Failed && Clock::now() >= body_deadline) {
                finish(text_response(408, "the request body took too long"));
            } else {
                ::close(fd);
            }
            return;
        }
    }

    finish(handler_(request));
}

} // namespace brumo::webview::http
