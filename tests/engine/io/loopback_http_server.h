// A tiny HTTP/1.1 server on 127.0.0.1 (ephemeral port) for loader tests: fixed answers by path.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_files {

// Answers HTTP requests from a fixed table on one background thread, which the constructor starts
// and the destructor stops. The socket listens and its port is known before the thread runs, so
// url() is usable at once and early connections wait in the queue. Connections are handled one
// after another: read the request head, look up the path, send the whole reply, close. The table
// is not changed after the thread starts, so it needs no lock.
struct HttpAnswer {
    int status = 200;
    std::string body;
    std::string location;  // sent as Location: for redirects
};

// Serves one request per connection until destroyed; unknown paths get 404.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::map<std::string, HttpAnswer> answers) : m_answers(std::move(answers)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below.
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 16);
        socklen_t length = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Comes last, because serve() uses the listener as soon as it runs.
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        // The flag is set before the join, and the listener is closed only when the thread no
        // longer uses it.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    // The thread holds this, so the object must stay where it is.
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    void serve() {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            // The 20 ms timeout brings the loop back to the stop flag when nobody connects.
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            answer(connection);
            ::close(connection);
        }
    }

    void answer(int connection) {
        std::string request;
        char buffer[4096];
        // The head may arrive in pieces and ends at the blank line; a request body is not waited
        // for.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const auto first_space = request.find(' ');
        const auto second_space = request.find(' ', first_space + 1);
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, which cuts out /a.
        const std::string path = request.substr(first_space + 1, second_space - first_space - 1);
        auto it = m_answers.find(path);
        const HttpAnswer answer = it != m_answers.end() ? it->second : HttpAnswer{404, "no such page", ""};
        std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " Test\r\n";
        response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        if (!answer.location.empty()) response += "Location: " + answer.location + "\r\n";
        response += "Connection: close\r\n\r\n" + answer.body;
        std::size_t sent = 0;
        while (sent < response.size()) {
            // send() may take only part of the data. MSG_NOSIGNAL makes a client that hung up an
            // error return instead of a SIGPIPE, which would end the test program.
            const ssize_t n = ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    std::map<std::string, HttpAnswer> m_answers;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace test_files
