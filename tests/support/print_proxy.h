#pragma once
// A print server that answers slowly, or stops answering: a proxy of the tests' own in front of
// the CUPS scheduler. It listens on a port of the loopback address (CUPS_SERVER=127.0.0.1:<port>)
// and passes every connection on to the scheduler's socket (or its port), holding each answer
// back for a while before passing it on, and after a number of answers passing none on at all
// while it keeps the connection open (a server that took the question and hangs). An answer is a
// reply that begins with "HTTP/1.", as the scheduler writes each one whole.
//
// It can also fail the request that carries a print's document, known by its IPP operation
// (Send-Document or Print-Job, read from the IPP header at the start of the request's body):
// cut it after some bytes and reset the connection, or pass it on whole and lose the scheduler's
// answer to it (the connection then held open, silent); after that, it may refuse every new
// connection (a print service gone) or answer nothing more (one that hangs). Header only.
//
// It runs in the test's own process, which may never have set SIGPIPE aside: every write goes out
// with MSG_NOSIGNAL, and a side that has closed (EPIPE, a reset) ends that connection alone.
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// What becomes of the request that carries a print's document.
struct DocumentFault {
  enum Kind { none, cut, lose } kind = none;
  int cutAfterBytes = 4096;  // cut: how much of the request reaches the scheduler
  // Once the document's request failed: the proxy goes on, refuses every new connection, or
  // passes no answer on any more.
  enum After { answering, refusing, silent } after = answering;
};

class PrintProxy {
 public:
  // Each answer is held back `delayMs`; after `answers` of them (all connections together; -1:
  // no end) nothing more is passed on. `document` fails the request that carries the document.
  PrintProxy(int delayMs, int answers, DocumentFault document = {})
      : delayMs_(delayMs), answers_(answers), document_(document) {
    // Not inherited by the programs a test starts, which would hold it open once closed here.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    if (listener_ >= 0) close(listener_);
  }
  PrintProxy(const PrintProxy&) = delete;
  PrintProxy& operator=(const PrintProxy&) = delete;

  bool ok() const { return port_ > 0; }
  // The value for CUPS_SERVER.
  QString server() const { return QString("127.0.0.1:%1").arg(port_); }
  int answered() const { return answered_; }
  // How many requests carrying a document it failed.
  int failed() const { return failed_; }

 private:
  static int toScheduler() {
    // The scheduler's socket, as libcups finds it by default; else its port.
    for (const char* path : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"}) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un at{};
      at.sun_family = AF_UNIX;
      std::strncpy(at.sun_path, path, sizeof at.sun_path - 1);
      if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
      close(fd);
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
      if (refuse_ && listener_ >= 0) {
        close(listener_);  // connections are refused from now on
        listener_ = -1;
      }
      if (listener_ < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      connections_.emplace_back([this, client] { pass(client); });
    }
  }

  // The IPP operation of a request whose start is `head` (its HTTP header and what came of its
  // body); 0 while not all of it is there.
  static int operationOf(const std::string& head) {
    const size_t headerEnd = head.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return 0;
    size_t body = headerEnd + 4;
    std::string header = head.substr(0, headerEnd);
    std::transform(header.begin(), header.end(), header.begin(), ::tolower);
    if (header.find("transfer-encoding: chunked") != std::string::npos) {
      const size_t sizeLine = head.find("\r\n", body);  // the first chunk's size
      if (sizeLine == std::string::npos) return 0;
      body = sizeLine + 2;
    }
    // version (2 bytes), operation-id (2 bytes), request-id (4 bytes)
    if (head.size() < body + 4) return 0;
    return (static_cast<unsigned char>(head[body + 2]) << 8) | static_cast<unsigned char>(head[body + 3]);
  }
  static bool carriesDocument(int operation) { return operation == 0x0006 || operation == 0x0002; }
  // How many bytes at the start of an answer are "100 Continue" answers (whole).
  static size_t interimLength(const char* data, size_t size) {
    size_t at = 0;
    while (size - at >= 12 && std::strncmp(data + at, "HTTP/1.", 7) == 0 && std::strncmp(data + at + 9, "100", 3) == 0) {
      const char* end = static_cast<const char*>(memmem(data + at, size - at, "\r\n\r\n", 4));
      if (!end) break;
      at = size_t(end - data) + 4;
    }
    return at;
  }
  // Writes all `size` bytes to `fd`; false once the other side is gone (the connection is then
  // over). Never raises SIGPIPE.
  static bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= size_t(n);
    }
    return true;
  }
  void documentFailed() {
    ++failed_;
    refuse_ = document_.after == DocumentFault::refusing;
    hung_ = document_.after == DocumentFault::silent;
  }

  // Passes one connection on, both ways, until either side closes it or the proxy stops.
  void pass(int client) {
    const int server = toScheduler();
    char buffer[65536];
    bool silent = false;
    // The request now sent: its first bytes (until its operation is known), how many bytes of
    // it went on, and whether it carries the document and is to be failed.
    bool newRequest = true;
    std::string head;
    int operation = 0;
    long sent = 0;
    bool faulty = false;
    while (!stop_ && server >= 0) {
      pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      if (p[0].revents) {
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        if (newRequest) {
          newRequest = false;
          head.clear();
          operation = 0;
          sent = 0;
          faulty = false;
        }
        if (operation == 0 && head.size() < 65536) {
          head.append(buffer, size_t(n));
          operation = operationOf(head);

          if (carriesDocument(operation)) faulty = document_.kind != DocumentFault::none;
        }
        size_t pass = size_t(n);
        const bool cut = faulty && document_.kind == DocumentFault::cut &&
                         sent + n >= document_.cutAfterBytes;
        if (cut) pass = size_t(std::max<long>(0, document_.cutAfterBytes - sent));
        if (!silent && pass > 0 && !sendAll(server, buffer, pass)) break;
        sent += long(pass);
        if (cut) {
          // The connection reset, both ways, amid the document.
          documentFailed();
          const linger reset{1, 0};
          setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
          setsockopt(server, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
          break;
        }
      }
      if (p[1].revents) {
        const ssize_t n = read(server, buffer, sizeof buffer);
        if (n <= 0) break;
        if (std::strncmp(buffer, "HTTP/1.", std::min<size_t>(size_t(n), 7)) == 0) {
          // An answer other than "100 Continue" ends its request: the next bytes begin another.
          // The scheduler may write the final answer right behind its "100 Continue".
          const size_t interim = interimLength(buffer, size_t(n));
          const bool final = interim < size_t(n);
          if (final) newRequest = true;
          if (final && faulty && document_.kind == DocumentFault::lose) {
            documentFailed();
            if (interim > 0 && !sendAll(client, buffer, interim)) break;
            silent = true;
          }
          if ((answers_ >= 0 && answered_ >= answers_) || hung_) silent = true;
          if (!silent) {
            ++answered_;
            for (int waited = 0; waited < delayMs_ && !stop_; waited += 10) {
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
          }
        }
        if (!silent && !sendAll(client, buffer, size_t(n))) break;
      }
    }
    // A silent server holds the connection until the proxy stops.
    while (silent && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (server >= 0) close(server);
    close(client);
  }

  int delayMs_, answers_;
  DocumentFault document_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::atomic<int> failed_{0};
  std::atomic<bool> refuse_{false}, hung_{false};
  std::thread accepting_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

}  // namespace testing_support
