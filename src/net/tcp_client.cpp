/*
 * Runs a TCP client on two threads of its own. Connect() starts a worker that loops in Run: open a
 * socket, publish it as client_ and stream_, read until it ends, raise the outcome, pause and try
 * again. Send only queues bytes together with the connection current at that moment, and
 * WriterLoop writes them out in order. Shutdown sets appQuit_ first, then wakes whatever the
 * threads may be blocked on, and joins them last with no lock held.
 */
#include "net/tcp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/registry.h"

namespace brivo {

namespace {

// The longest a read blocks, and so how often ReadUntilEnd can measure the silence.
constexpr int kReadTimeoutMs = 1000;
// One read delivers at most this much, so a longer message reaches DataReceived in several pieces.
constexpr size_t kBufferSize = 1024;

bool SetNonBlocking(int fd, bool on) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, flags) == 0;
}

// Outgoing text is ASCII: each character outside it becomes one '?'.
std::vector<uint8_t> ToAscii(const std::string& text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() + 1);
  int continuation = 0;  // continuation bytes still expected for the current character
  for (unsigned char b : text) {
    if (b < 0x80) {
      continuation = 0;
      out.push_back(b);
    } else if ((b & 0xC0) == 0x80 && continuation > 0) {
      continuation--;
    } else {
      out.push_back('?');
      // The lead byte says how many bytes to swallow: C3 A9 gives one '?' and a count of 1, which
      // A9 uses up. A stray continuation byte gets its own '?'.
      continuation = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    }
  }
  out.push_back('\n');
  return out;
}

}  // namespace

// One socket, shared by the worker, the writer and whoever disconnects. Close() only
// shuts the socket down, which fails pending reads and writes at once; the descriptor
// itself is released with the last user, so no thread ever touches a reused number.
struct TCPClientComponent::Connection {
  // Takes ownership of the descriptor.
  explicit Connection(int f) : fd(f) {}
  ~Connection() { ::close(fd); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Close() {
    // The exchange lets only the first caller shut the socket down.
    if (!closed.exchange(true)) ::shutdown(fd, SHUT_RDWR);
  }
  bool IsClosed() const { return closed.load(); }

  const int fd;
  std::atomic<bool> closed{false};
};

const char* TCPClientComponent::EventName(Events e) {
  switch (e) {
    case Events::CONNECTING: return "CONNECTING";
    case Events::CONNECTED: return "CONNECTED";
    case Events::DISCONNECTING: return "DISCONNECTING";
    case Events::DISCONNECTED: return "DISCONNECTED";
    case Events::CONNECTION_ERROR: return "CONNECTION_ERROR";
    case Events::COMMUNICATION_FAILURE: return "COMMUNICATION_FAILURE";
    case Events::COMMUNICATION_TIMEOUT: return "COMMUNICATION_TIMEOUT";
  }
  return "?";
}

TCPClientComponent::TCPClientComponent() = default;

TCPClientComponent::TCPClientComponent(const TCPClientComponent& o)
    : ComponentOf<TCPClientComponent>(o),
      Ip(o.Ip),
      Port(o.Port),
      ConnectRetryInverval(o.ConnectRetryInverval),
      ReadDataTimeout(o.ReadDataTimeout) {}

// The pipe is closed after Shutdown, because Shutdown writes to it and the worker may be polling
// it until joined.
TCPClientComponent::~TCPClientComponent() {
  Shutdown();
  for (int& fd : wake_pipe_)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
}

void TCPClientComponent::Awake() {
  // The connection outlives the scene that created it.
  if (HasObject()) engine().scenes.DontDestroyOnLoad(&object());
}

void TCPClientComponent::OnApplicationQuit() { Shutdown(); }

void TCPClientComponent::Connect() {
  Log::Info("Le connect");
  if (Ip.empty() || Ip == "0.0.0.0") throw std::runtime_error("TCPClientComponent invalid ip adress");
  // Shutdown sets appQuit_ before it takes this lock, so either the quit is seen here or Shutdown
  // finds the new worker and joins it.
  std::lock_guard lock(life_mu_);
  if (appQuit_) {
    Log::Info("Le connect: quitting");
    return;
  }
  // Nothing clears started_, so a component starts at most one worker in its life.
  if (started_) {
    Log::Info("Le connect: already running");
    return;
  }
  if (wake_pipe_[0] < 0 && ::pipe(wake_pipe_) == 0) {
    for (int fd : wake_pipe_) {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      // Non-blocking, so the write in Shutdown cannot hang on a full pipe.
      SetNonBlocking(fd, true);
    }
  }
  // The worker reads its own copy: scene code may change the fields meanwhile.
  Config cfg{Ip, Port, ConnectRetryInverval, ReadDataTimeout};
  try {
    worker_ = std::thread(&TCPClientComponent::Run, this, std::move(cfg));
  } catch (const std::system_error& e) {
    Log::Error("TCPClientComponent: cannot start the worker: ", e.what());
    return;
  }
  // Kept so that Shutdown can tell when it is running on the worker, which cannot join itself.
  worker_id_ = worker_.get_id();
  started_ = true;
}

// Stays true after Disconnect until the worker has noticed and cleared client_ in Run.
bool TCPClientComponent::isConnected() const {
  std::lock_guard lock(conn_mu_);
  return client_ != nullptr;
}

// Does not stop the worker: unless the app is quitting, it reconnects after the usual pause.
void TCPClientComponent::Disconnect() {
  std::lock_guard lock(conn_mu_);
  if (stream_) stream_->Close();
  if (client_) client_->Close();
}

void TCPClientComponent::DataReceived(const std::vector<uint8_t>& text, int bytes_read) {
  // A negative count becomes 0 and one beyond the buffer is cut to its size.
  size_t n = std::min(text.size(), static_cast<size_t>(std::max(bytes_read, 0)));
  // UTF-8: the bytes go into the string as they are.
  ReportMessageReceived(std::string(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n)));
}

void TCPClientComponent::ReportMessageReceived(const std::string& data) {
  if (OnMessageReceived.Count() > 0) OnMessageReceived.Raise(data);
}

void TCPClientComponent::Send(const std::string& text) { Send(ToAscii(text)); }

void TCPClientComponent::Send(const std::vector<uint8_t>& bytes) {
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(conn_mu_);
    // Taken at the time of the call, so bytes queued for one connection cannot end up on its
    // successor.
    conn = client_;
  }
  if (!conn) return;
  std::lock_guard lock(write_mu_);
  // If the thread cannot be started, writer_ stays empty, these bytes are dropped and the next
  // send tries again.
  if (!writer_stop_ && !writer_.joinable()) {
    try {
      writer_ = std::thread(&TCPClientComponent::WriterLoop, this);
    } catch (const std::system_error&) {
    }
  }
  if (writer_stop_ || !writer_.joinable()) {
    Log::Info("Error writting to socket... :(");
    return;
  }
  writes_.push_back({std::move(conn), bytes});
  write_cv_.notify_one();
}

bool TCPClientComponent::IsWorkerRunning() const {
  std::lock_guard lock(life_mu_);
  return worker_.joinable();
}

bool TCPClientComponent::IsWriterRunning() const {
  std::lock_guard lock(write_mu_);
  return writer_.joinable();
}

void TCPClientComponent::RaiseEvent(Events e) { OnEvent.Raise(e, this); }

void TCPClientComponent::WriterLoop() {
  std::unique_lock lock(write_mu_);
  for (;;) {
    write_cv_.wait(lock, [this] { return writer_stop_ || !writes_.empty(); });
    // Quitting: whatever is left would go to a connection that is already shut down.
    if (writer_stop_) return;
    Write w = std::move(writes_.front());
    writes_.pop_front();
    // The send below may block, so the lock is released first and callers of Send can go on
    // queuing.
    lock.unlock();
    // A connection closed or replaced meanwhile gets nothing; failures are dropped.
    const uint8_t* p = w.bytes.data();
    size_t left = w.bytes.size();
    while (left > 0 && !w.conn->IsClosed()) {
      // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE that
      // would end the process. A send may take only part of the bytes, hence the loop.
      ssize_t n = ::send(w.conn->fd, p, left, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    // Lets go of the connection before locking again, so if this was its last user the socket
    // closes outside write_mu_.
    w = {};
    lock.lock();
  }
}

// Tries the addresses found for the host in turn and returns the first that connects, or null.
std::shared_ptr<TCPClientComponent::Connection> TCPClientComponent::OpenConnection(const Config& cfg) {
  if (cfg.port < 0 || cfg.port > 65535) return nullptr;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(cfg.ip.c_str(), std::to_string(cfg.port).c_str(), &hints, &found) != 0) return nullptr;
  std::shared_ptr<Connection> result;
  for (addrinfo* a = found; a && !result && !appQuit_; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // From here conn owns fd, so each continue or break below also closes it.
    auto conn = std::make_shared<Connection>(fd);
    // Non-blocking connect, so that quitting does not wait for the system's connect timeout.
    if (!SetNonBlocking(fd, true)) continue;
    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno != EINPROGRESS) continue;
    if (rc != 0) {
      // Waits for the connect to finish or for the byte Shutdown writes to the pipe, without a
      // time limit of its own.
      pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_pipe_[0], POLLIN, 0}};
      int ready;
      do ready = ::poll(fds, 2, -1);
      while (ready < 0 && errno == EINTR);
      if (ready < 0 || fds[1].revents != 0 || appQuit_) break;
      int err = 0;
      socklen_t len = sizeof err;
      // A failed connect makes the socket ready as well; SO_ERROR tells the two apart.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) continue;
    }
    // Back to blocking mode, which the receive timeout and the writer's plain send loop rely on.
    if (SetNonBlocking(fd, false)) result = std::move(conn);
  }
  ::freeaddrinfo(found);
  return result;
}

std::shared_ptr<TCPClientComponent::Connection> TCPClientComponent::Connect(const Config& cfg) {
  try {
    Log::Info("Working thread started");
    RaiseEvent(Events::CONNECTING);
    std::shared_ptr<Connection> conn = OpenConnection(cfg);
    if (!conn) return nullptr;
    {
      std::lock_guard lock(conn_mu_);
      // Published before CONNECTED is raised, so a handler of that event can already send.
      client_ = conn;
      // A quit that came while connecting found nothing to close.
      if (appQuit_) conn->Close();
    }
    Log::Info("Connected to ", cfg.ip, ":", cfg.port);
    RaiseEvent(Events::CONNECTED);
    return conn;
  } catch (...) {
    // A handler's failure counts as a failed connect.
    return nullptr;
  }
}

void TCPClientComponent::UseAsStream(const std::shared_ptr<Connection>& conn) {
  // TCP_NODELAY sends short lines at once instead of holding them back to be merged.
  int one = 1;
  ::setsockopt(conn->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  {
    std::lock_guard lock(conn_mu_);
    stream_ = conn;
  }
  // Split into seconds and microseconds: 1000 ms gives 1 and 0, and 1500 would give 1 and 500000.
  timeval tv{kReadTimeoutMs / 1000, (kReadTimeoutMs % 1000) * 1000};
  ::setsockopt(conn->fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

TCPClientComponent::Events TCPClientComponent::ReadUntilEnd(Connection& conn, const Config& cfg) {
  std::vector<uint8_t> buffer(kBufferSize);
  using SteadyClock = std::chrono::steady_clock;
  auto last_read = SteadyClock::now();
  for (;;) {
    ssize_t n = ::recv(conn.fd, buffer.data(), buffer.size(), 0);
    // Saved at once, since later calls may overwrite errno.
    int err = errno;
    // Tested before the result, because a shutdown from this side can also make recv return 0.
    if (conn.IsClosed()) {
      // Reading a stream that was closed under the reader.
      Log::Info("###################Stream reading failed!!!###############################");
      return Events::COMMUNICATION_FAILURE;
    }
    if (n >= 0) {
      last_read = SteadyClock::now();
      if (n == 0) return Events::COMMUNICATION_FAILURE;  // the server closed the connection
      std::vector<uint8_t> data(buffer.begin(), buffer.begin() + n);
      DataReceived(data, static_cast<int>(n));
      continue;
    }
    if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR) {
      // With a limit of 5000 ms and reads that wake each second, silence is reported after roughly
      // 5 to 6 s. Time spent in message handlers counts too, as last_read is set before they run.
      auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - last_read);
      if (silent.count() > cfg.timeout_ms) return Events::COMMUNICATION_TIMEOUT;
      continue;
    }
    // A reset or another hard error: reading again would only fail again at once.
    Log::Info("###################Stream reading failed!!!###############################");
    return Events::COMMUNICATION_FAILURE;
  }
}

void TCPClientComponent::WorkStep(const Config& cfg) {
  std::shared_ptr<Connection> conn = Connect(cfg);
  if (!conn) {
    Log::Info("Error connecting to ", cfg.ip, ":", cfg.port);
    // Needed when a CONNECTED handler threw: client_ is then already set and its socket still
    // open.
    Disconnect();
    RaiseEvent(Events::CONNECTION_ERROR);
    return;
  }
  UseAsStream(conn);
  // The outcome is raised while client_ is still set, so isConnected() is true inside the handler;
  // Run clears it afterwards.
  RaiseEvent(ReadUntilEnd(*conn, cfg));
}

void TCPClientComponent::Run(Config cfg) {
  for (;;) {
    try {
      WorkStep(cfg);
    } catch (...) {
      // A subscriber's failure ends the work step without an outcome; reconnect as usual.
    }
    Log::Info("EPIC FAIL!!!");
    if (appQuit_) return;
    {
      std::lock_guard lock(conn_mu_);
      if (stream_) stream_->Close();
      if (client_) client_->Close();
      // Dropped before the pause, so sends made while waiting find no connection and are ignored.
      stream_.reset();
      client_.reset();
    }
    {
      std::unique_lock lock(wait_mu_);
      // A negative delay counts as 0. The predicate ends the wait early on a quit and ignores
      // spurious wake-ups.
      wait_cv_.wait_for(lock, std::chrono::milliseconds(std::max(cfg.retry_ms, 0)),
                        [this] { return appQuit_.load(); });
    }
    if (appQuit_) return;
  }
}

void TCPClientComponent::Shutdown() {
  {
    // Set under wait_mu_, so the worker cannot test the flag, miss the notification and then sleep
    // the whole pause.
    std::lock_guard lock(wait_mu_);
    appQuit_ = true;
  }
  wait_cv_.notify_all();
  // Comes after the flag: a connection published later sees appQuit_ in Connect and closes itself.
  Disconnect();

  // The threads are moved out under their locks and joined after these are released, since a
  // handler on the worker may need the same locks. A repeated call finds nothing left to join.
  std::thread worker, writer;
  {
    std::lock_guard lock(life_mu_);
    if (wake_pipe_[1] >= 0) {
      char b = 'q';
      // The byte is never read back, so the pipe stays ready and also ends a poll that starts
      // later.
      if (::write(wake_pipe_[1], &b, 1) < 0) {
        // Full: a wake-up is already pending.
      }
    }
    // A handler that quits runs on the worker itself, which then ends by its own.
    if (worker_.joinable() && worker_id_ != std::this_thread::get_id()) worker = std::move(worker_);
  }
  {
    std::lock_guard lock(write_mu_);
    writer_stop_ = true;
    writes_.clear();
    writer = std::move(writer_);
  }
  write_cv_.notify_all();
  if (worker.joinable()) worker.join();
  if (writer.joinable()) writer.join();
}

void RegisterNetComponents(Registry& r) { r.Register<TCPClientComponent>(""); }

}  // namespace brivo
