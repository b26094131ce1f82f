/*
 * Puts POSIX sockets on the loopback address behind deadlines. Accept, Read and WaitClosed turn
 * their wait into one fixed end time and poll for readiness before each blocking call. Binding is
 * shared by the listening server and the refusing port, which differ only in the call to listen.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace brivo::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Port 0 lets the kernel pick a free port, and getsockname reads the choice back. The caller owns
// the returned descriptor.
int BindLoopback(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    // close may overwrite errno, so it is saved first.
    int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "bind");
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// Waits for `events` on fd until the deadline; false when it passed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Recomputed on each pass, so an interrupted poll does not start the full wait again. A
    // remainder of 0.4 ms becomes 0, and poll then looks once without sleeping.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    // poll also reports hang-ups and errors unasked; the recv that follows tells them from data.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

Peer& Peer::operator=(Peer&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

bool Peer::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string Peer::Read(size_t n, std::chrono::milliseconds wait) {
  std::string out;
  auto deadline = Clock::now() + wait;
  char buf[4096];
  while (out.size() < n && WaitFor(fd_, POLLIN, deadline)) {
    // Capped at what is still wanted, so later bytes stay in the socket for the next Read.
    ssize_t r = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  return out;
}

bool Peer::WaitClosed(std::chrono::milliseconds wait) {
  auto deadline = Clock::now() + wait;
  char buf[4096];
  while (WaitFor(fd_, POLLIN, deadline)) {
    ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return true;  // end of stream, or reset by the closing side
  }
  return false;
}

void Peer::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second Close, or the destructor after it, do nothing.
  fd_ = -1;
}

LoopbackServer::LoopbackServer() {
  fd_ = BindLoopback(&port_);
  if (::listen(fd_, 8) != 0) {
    int err = errno;
    ::close(fd_);
    throw std::system_error(err, std::generic_category(), "listen");
  }
}

LoopbackServer::~LoopbackServer() { ::close(fd_); }

Peer LoopbackServer::Accept(std::chrono::milliseconds wait) {
  if (!WaitFor(fd_, POLLIN, Clock::now() + wait)) return Peer();
  // A failed accept gives -1, which is an invalid Peer.
  return Peer(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
}

RefusingPort::RefusingPort() { fd_ = BindLoopback(&port_); }
RefusingPort::~RefusingPort() { ::close(fd_); }

}  // namespace brivo::testing
