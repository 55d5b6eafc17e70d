// A raw loopback connection to a server, for requests no well-behaved client sends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace devserver::test {

class RawClient {
  public:
    // Reads give up after receiveSeconds without a byte.
    explicit RawClient(int port, int receiveSeconds = 5) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        timeval timeout{receiveSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        timeval sendTimeout{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // False once the server no longer takes what is sent.
    bool send(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Sends `bytes` `times` times, stopping when the server stops taking them.
    std::size_t sendRepeated(const std::string& bytes, std::size_t times) {
        std::size_t done = 0;
        while (done < times && send(bytes)) ++done;
        return done;
    }
    // What arrives until the server closes (or the receive time passes without a byte);
    // closed tells which.
    std::string receiveAll(bool* closed = nullptr) {
        std::string answer;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, n);
        if (closed) *closed = n == 0;
        return answer;
    }
    // One read of what has arrived.
    void receiveSome() {
        char buffer[4096];
        (void)::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    }
    // Whether the server has closed its side (waiting up to `ms`).
    bool closedByServer(int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char byte;
        return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

  private:
    int fd_;
    bool connected_ = false;
};

}  // namespace devserver::test
