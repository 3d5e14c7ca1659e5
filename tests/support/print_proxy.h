#pragma once
// A print server that answers slowly, or stops answering: a proxy of the tests' own in front of
// the CUPS scheduler. It listens on a port of the loopback address (CUPS_SERVER=127.0.0.1:<port>)
// and passes every connection on to the scheduler's socket (or its port), holding each answer
// back for a while before passing it on, and after a number of answers passing none on at all
// while it keeps the connection open (a server that took the question and hangs). An answer is a
// reply that begins with "HTTP/1.", as the scheduler writes each one whole. Header only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

class PrintProxy {
 public:
  // Each answer is held back `delayMs`; after `answers` of them (all connections together; -1:
  // no end) nothing more is passed on.
  PrintProxy(int delayMs, int answers) : delayMs_(delayMs), answers_(answers) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
      return;
    }
    port_ = ntohs(at.sin_port);
    accepting_ = std::thread([this] { accept(); });
  }
  ~PrintProxy() {
    stop_ = true;
    if (accepting_.joinable()) accepting_.join();
    for (std::thread& t : connections_) t.join();
    close(listener_);
  }
  PrintProxy(const PrintProxy&) = delete;
  PrintProxy& operator=(const PrintProxy&) = delete;

  bool ok() const { return port_ > 0; }
  // The value for CUPS_SERVER.
  QString server() const { return QString("127.0.0.1:%1").arg(port_); }
  int answered() const { return answered_; }

 private:
  static int toScheduler() {
    // The scheduler's socket, as libcups finds it by default; else its port.
    for (const char* path : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"}) {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un at{};
      at.sun_family = AF_UNIX;
      std::strncpy(at.sun_path, path, sizeof at.sun_path - 1);
      if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
      close(fd);
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(631);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
    close(fd);
    return -1;
  }

  void accept() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      connections_.emplace_back([this, client] { pass(client); });
    }
  }

  // Passes one connection on, both ways, until either side closes it or the proxy stops.
  void pass(int client) {
    const int server = toScheduler();
    char buffer[65536];
    bool silent = false;
    while (!stop_ && server >= 0) {
      pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      if (p[0].revents) {
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0 || (!silent && write(server, buffer, size_t(n)) != n)) break;
      }
      if (p[1].revents) {
        const ssize_t n = read(server, buffer, sizeof buffer);
        if (n <= 0) break;
        if (std::strncmp(buffer, "HTTP/1.", std::min<size_t>(size_t(n), 7)) == 0) {
          if (answers_ >= 0 && answered_ >= answers_) silent = true;
          if (!silent) {
            ++answered_;
            for (int waited = 0; waited < delayMs_ && !stop_; waited += 10) {
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
          }
        }
        if (!silent && write(client, buffer, size_t(n)) != n) break;
      }
    }
    // A silent server holds the connection until the proxy stops.
    while (silent && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (server >= 0) close(server);
    close(client);
  }

  int delayMs_, answers_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread accepting_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

}  // namespace testing_support
