// A tiny HTTP server on the loopback address for the gallery's tests: canned replies by path.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vumo {

// A tiny HTTP server on the loopback address that answers each path with a canned reply.
class LoopbackServer {
  public:
    // Raw replies by request path; unknown paths get 404.
    std::map<std::string, std::string> replies;
    // For these paths the reply stops half way for a while, runs the function (the program has
    // taken in the first half by then) and goes on.
    std::map<std::string, std::function<void()>> halfway;

    LoopbackServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        EXPECT_EQ(listen(fd_, 8), 0);
    }
    ~LoopbackServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    void Start() {
        thread_ = std::thread([this] { Serve(); });
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/Muster/"; }
    static std::string Ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    std::vector<std::string> Requested() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requested_;
    }

  private:
    void Serve() {
        while (!stop_) {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            const size_t a = request.find(' ');
            const size_t b = request.find(' ', a + 1);
            const std::string path = request.substr(a + 1, b - a - 1);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requested_.push_back(path);
            }
            const auto it = replies.find(path);
            const std::string reply =
                it != replies.end()
                    ? it->second
                    : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            const auto pause = halfway.find(path);
            if (pause != halfway.end()) {
                const size_t half = reply.size() / 2;
                (void)send(c, reply.data(), half, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                pause->second();
                (void)send(c, reply.data() + half, reply.size() - half, MSG_NOSIGNAL);
            } else {
                (void)send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requested_;
};

} // namespace vumo
