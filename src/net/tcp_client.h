#pragma once
// A scene component that keeps a TCP connection to a server: it connects from its own
// worker thread, reports every change of the connection as an event, hands each chunk of
// received bytes to its subscribers as text, sends lines, and reconnects after a pause
// whenever the connection ends. It survives scene changes and stops when the app quits.
//
// Threads: events and messages are raised on the worker thread. A subscriber that touches
// scene objects must hand the work over to the frame loop (e.g. a queue the loop polls);
// nothing of the engine is safe to call from there. Quitting while connected still raises
// COMMUNICATION_FAILURE for the read it ends, so a subscriber must outlive the quit or
// remove itself first.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/component.h"

namespace brivo {

// Handlers called from another thread, in the order added. Adding and removing is safe at
// any time, also from inside a handler: a raise works on a copy of the list, so a handler
// removed during a raise may still be called once by that raise.
template <class... Args>
class SubscriberList {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler h) {
    std::lock_guard lock(mu_);
    int id = next_id_++;
    handlers_.emplace_back(id, std::make_shared<Handler>(std::move(h)));
    return id;
  }
  void Remove(int id) {
    std::lock_guard lock(mu_);
    std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
  }
  size_t Count() const {
    std::lock_guard lock(mu_);
    return handlers_.size();
  }
  // Exceptions of a handler propagate to the caller; later handlers are not called.
  void Raise(Args... args) const {
    std::vector<std::shared_ptr<Handler>> copy;
    {
      std::lock_guard lock(mu_);
      copy.reserve(handlers_.size());
      for (auto& e : handlers_) copy.push_back(e.second);
    }
    for (auto& h : copy) (*h)(args...);
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::pair<int, std::shared_ptr<Handler>>> handlers_;
  int next_id_ = 1;
};

class TCPClientComponent : public ComponentOf<TCPClientComponent> {
 public:
  static constexpr const char* kTypeName = "TCPClientComponent";
  template <class B>
  static void Describe(B& b) {
    b.Field("Ip", &TCPClientComponent::Ip)
        .Field("Port", &TCPClientComponent::Port)
        .Field("ConnectRetryInverval", &TCPClientComponent::ConnectRetryInverval)
        .Field("ReadDataTimeout", &TCPClientComponent::ReadDataTimeout)
        .Op("Connect", &TCPClientComponent::Connect)
        .Op("Disconnect", &TCPClientComponent::Disconnect);
  }

  enum class Events : int32_t {
    CONNECTING = 0,
    CONNECTED = 1,
    DISCONNECTING = 2,  // never raised; kept for subscribers
    DISCONNECTED = 3,   // never raised; kept for subscribers
    CONNECTION_ERROR = 4,
    COMMUNICATION_FAILURE = 5,
    COMMUNICATION_TIMEOUT = 6,
  };
  static const char* EventName(Events e);

  using OnMessageHandler = std::function<void(std::string data)>;
  using OnEventHandler = std::function<void(Events eve, TCPClientComponent* obj)>;

  // Settings, as a scene author sees them. They are read when Connect starts the worker.
  struct SettingInfo {
    const char* field;
    const char* description;
  };
  static constexpr SettingInfo kSettings[] = {
      {"Ip", "IP of the server to connect"},
      {"Port", "Port on the server to connect"},
      {"ConnectRetryInverval", "Delay between connection retries when trying to establish connection"},
      {"ReadDataTimeout", "Timeout without receiving data to assume the connection is down"},
  };
  std::string Ip = "127.0.0.1";
  int32_t Port = 5657;
  int32_t ConnectRetryInverval = 10000;  // ms
  int32_t ReadDataTimeout = 5000;        // ms

  SubscriberList<std::string> OnMessageReceived;
  SubscriberList<Events, TCPClientComponent*> OnEvent;

  TCPClientComponent();
  // A copy (a cloned template) takes the settings only: no connection, no subscribers.
  TCPClientComponent(const TCPClientComponent& o);
  // Stops and joins the threads like quitting does. A derived class that overrides
  // DataReceived or Send must call OnApplicationQuit() in its own destructor, so that the
  // worker is gone before its part of the object is.
  ~TCPClientComponent() override;

  // Logs "Le connect"; throws std::runtime_error for an unset Ip or "0.0.0.0"; otherwise
  // starts the worker. A second call while the worker exists only logs.
  void Connect();
  // True while a connection object exists, not a test of the socket.
  bool isConnected() const;
  // Closes the stream and the connection when present: a pending read fails at once.
  void Disconnect();

  virtual void DataReceived(const std::vector<uint8_t>& text, int bytes_read);
  void ReportMessageReceived(const std::string& data);
  // Appends a line feed and sends the text as ASCII (other characters become '?').
  virtual void Send(const std::string& text);
  // Writes the bytes as they are, after every earlier send, from the writer thread.
  // (A class that overrides Send(string) brings this one back with a using-declaration.)
  void Send(const std::vector<uint8_t>& bytes);

  void Awake() override;
  // Marks the quit, closes the connection, and joins the worker and the writer.
  void OnApplicationQuit() override;

  // Whether the worker / writer thread exists (started and not yet joined).
  bool IsWorkerRunning() const;
  bool IsWriterRunning() const;

 private:
  struct Connection;
  struct Config {
    std::string ip;
    int32_t port;
    int32_t retry_ms;
    int32_t timeout_ms;
  };
  void Run(Config cfg);
  void WorkStep(const Config& cfg);
  // The steps of one: connect (null when it failed), read until the stream ends.
  std::shared_ptr<Connection> Connect(const Config& cfg);
  void UseAsStream(const std::shared_ptr<Connection>& conn);
  Events ReadUntilEnd(Connection& conn, const Config& cfg);
  std::shared_ptr<Connection> OpenConnection(const Config& cfg);
  void WriterLoop();
  void Shutdown();
  void RaiseEvent(Events e);

  std::atomic<bool> appQuit_{false};  // only ever goes from clear to set

  // The connection and its stream; the same socket, published separately as they are
  // taken. Guarded by conn_mu_.
  mutable std::mutex conn_mu_;
  std::shared_ptr<Connection> client_;
  std::shared_ptr<Connection> stream_;

  // The worker thread object, guarded by life_mu_.
  mutable std::mutex life_mu_;
  std::thread worker_;
  std::thread::id worker_id_;
  bool started_ = false;

  // Wakes the retry wait; the pipe wakes a connect in progress.
  std::mutex wait_mu_;
  std::condition_variable wait_cv_;
  int wake_pipe_[2] = {-1, -1};

  // The writer's queue: each entry is written whole to the connection it was meant for.
  struct Write {
    std::shared_ptr<Connection> conn;
    std::vector<uint8_t> bytes;
  };
  mutable std::mutex write_mu_;
  std::condition_variable write_cv_;
  std::deque<Write> writes_;
  std::thread writer_;  // started by the first send that has a connection
  bool writer_stop_ = false;
};

class Registry;
void RegisterNetComponents(Registry& r);

}  // namespace brivo
