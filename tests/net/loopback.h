#pragma once
// Tiny TCP servers on 127.0.0.1 for the network tests. Every wait is bounded.
#include <chrono>
#include <string>
#include <string_view>

namespace brivo::testing {

using namespace std::chrono_literals;

// One accepted connection, seen from the server's side.
class Peer {
 public:
  Peer() = default;
  explicit Peer(int fd) : fd_(fd) {}
  Peer(Peer&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Peer& operator=(Peer&& o) noexcept;
  ~Peer() { Close(); }

  bool valid() const { return fd_ >= 0; }
  bool Send(std::string_view bytes);
  // Reads until `n` bytes in all have arrived, the client closes or the wait ends.
  std::string Read(size_t n, std::chrono::milliseconds wait = 5000ms);
  // Reads and drops everything until the client closes; false when the wait ends first.
  bool WaitClosed(std::chrono::milliseconds wait = 5000ms);
  void Close();

 private:
  int fd_ = -1;
};

class LoopbackServer {
 public:
  LoopbackServer();  // listens on a free port; throws when it cannot
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // The next client; an invalid peer when none came within the wait.
  Peer Accept(std::chrono::milliseconds wait = 5000ms);

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port that is bound but not listening, so every connect to it is refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace brivo::testing
