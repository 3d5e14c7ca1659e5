// The tests' own print proxy (support/print_proxy.h) in front of the run's print scheduler: it
// runs in the test program's own process, where SIGPIPE is not set aside, so a side that closes
// the connection must end that connection alone, never the test program. Needs ./test's
// scheduler; without it, it skips.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <string>

#include "support/print_proxy.h"

namespace {

using testing_support::PrintProxy;

// A connection of the test's own to the proxy.
struct Client {
  explicit Client(const PrintProxy& proxy) {
    const timeval patience{10, 0};  // a proxy that stops reading holds a send no longer
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(quint16(proxy.server().section(':', 1).toInt()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~Client() {
    if (fd >= 0) ::close(fd);
  }
  bool send(const std::string& bytes) const {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  // Whether the other side has closed the connection (a send refused for that).
  bool closedByOtherSide(const std::string& bytes) const {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 && (errno == EPIPE || errno == ECONNRESET);
  }
  // What came back within `ms`, read until the other side closed or went quiet.
  std::string answer(int ms) const {
    std::string got;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, ms) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, size_t(n));
      if (got.find("\r\n\r\n") != std::string::npos) break;
    }
    return got;
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
};

// The scheduler closes a connection whose request it cannot read (it answers "400 Bad Request"
// and closes), while the client goes on sending: the proxy's next write goes to a closed socket.
// That connection ends (the client's sends fail), the test program lives on, and the proxy passes
// the next connection on as before.
TEST(PrintProxyTest, ASideThatClosesEndsItsConnectionNotTheTestProgram) {
  if (qEnvironmentVariableIsEmpty("LEDGER_PDF_OUT")) GTEST_SKIP() << "needs ./test's print scheduler";
  // As in the test programs that never called the print library: SIGPIPE ends the process.
  struct DefaultSigpipe {
    void (*before)(int) = std::signal(SIGPIPE, SIG_DFL);
    ~DefaultSigpipe() { std::signal(SIGPIPE, before); }
  } sigpipe;
  PrintProxy proxy(0, -1);
  ASSERT_TRUE(proxy.ok());
  // A few times over: whether the proxy's write meets the closed socket depends on when the
  // scheduler closes it.
  for (int round = 1; round <= 5; ++round) {
    Client client(proxy);
    ASSERT_GE(client.fd, 0);
    ASSERT_TRUE(client.send("NONSENSE / HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    const std::string more(16384, 'x');
    QElapsedTimer sending;
    sending.start();
    bool ended = false;
    while (!ended && sending.elapsed() < 10000) ended = client.closedByOtherSide(more);
    EXPECT_TRUE(ended) << "round " << round << ": the proxy kept the connection the scheduler had closed";
  }
  Client next(proxy);
  ASSERT_GE(next.fd, 0);
  ASSERT_TRUE(next.send("OPTIONS * HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  EXPECT_EQ(next.answer(10000).substr(0, 7), "HTTP/1.") << "the next connection was not passed on";
}

}  // namespace
