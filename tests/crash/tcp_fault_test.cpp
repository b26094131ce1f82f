// The TCP client against servers that misbehave: one that resets the connection, one that
// stops in the middle of a message or stops reading. The client reports the failure or
// the timeout, reconnects, and works on the new connection.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "../net/event_recorder.h"
#include "../net/loopback.h"
#include "net/tcp_client.h"
#include "engine/log.h"

namespace brivo {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::Peer;
using Ev = TCPClientComponent::Events;

using Recorder = testing::EventRecorder;

// The server's side of the one accepted connection on port (the helper keeps its socket
// to itself): the descriptor bound to the port that has a peer.
int AcceptedSocket(int port) {
  int found = -1;
  for (int fd = 3; fd < 1024; ++fd) {
    sockaddr_in self{}, other{};
    socklen_t a = sizeof self, b = sizeof other;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &a) != 0 || self.sin_family != AF_INET) continue;
    if (ntohs(self.sin_port) != port) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&other), &b) != 0) continue;  // the listener
    if (found >= 0) return -2;  // more than one: ambiguous
    found = fd;
  }
  return found;
}

// Closes the server's side with a reset instead of an orderly end.
void Reset(Peer& peer, int port) {
  int fd = AcceptedSocket(port);
  ASSERT_GE(fd, 0) << "accepted socket not found";
  linger l{1, 0};
  ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l), 0);
  peer.Close();
}

class TcpFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec_.Attach(client_);
    client_.Ip = "127.0.0.1";
    client_.Port = server_.port();
    client_.ConnectRetryInverval = 100;
    client_.ReadDataTimeout = 500;
  }
  void TearDown() override { client_.OnApplicationQuit(); }
  Peer Connect() {
    client_.Connect();
    Peer p = server_.Accept(10s);
    EXPECT_TRUE(p.valid());
    EXPECT_TRUE(rec_.WaitEvent(Ev::CONNECTED)) << rec_.Names();
    return p;
  }
  // After the first connection ended with outcome: the client is back and works.
  void ExpectReconnected(Ev outcome) {
    ASSERT_TRUE(rec_.WaitEvent(outcome)) << rec_.Names();
    Peer again = server_.Accept(10s);
    ASSERT_TRUE(again.valid());
    ASSERT_TRUE(rec_.WaitEvent(Ev::CONNECTED, 2)) << rec_.Names();
    std::vector<Ev> first = rec_.Events();
    first.resize(3);
    EXPECT_EQ(first, (std::vector<Ev>{Ev::CONNECTING, Ev::CONNECTED, outcome})) << rec_.Names();
    ASSERT_TRUE(again.Send("welcome back\n"));
    EXPECT_TRUE(rec_.WaitReceived("welcome back\n"));
    client_.Send("hello again");
    EXPECT_EQ(again.Read(12), "hello again\n");
  }

  // Declared first, destroyed last: the client's threads are joined before these go.
  LogCapture log_;
  LoopbackServer server_;
  TCPClientComponent client_;
  Recorder rec_;
};

TEST_F(TcpFaultTest, ResetWhileIdleIsACommunicationFailure) {
  Peer first = Connect();
  Reset(first, server_.port());
  ExpectReconnected(Ev::COMMUNICATION_FAILURE);
  EXPECT_TRUE(log_.Contains("Stream reading failed")) << "a reset is a reading fault";
}

TEST_F(TcpFaultTest, ResetInTheMiddleOfAMessageIsACommunicationFailure) {
  Peer first = Connect();
  ASSERT_TRUE(first.Send("half a mess"));
  ASSERT_TRUE(rec_.WaitReceived("half a mess"));
  Reset(first, server_.port());
  ExpectReconnected(Ev::COMMUNICATION_FAILURE);
}

TEST_F(TcpFaultTest, ResetWhileTheClientSendsIsACommunicationFailure) {
  Peer first = Connect();
  // More than the socket buffers hold, so the writer is still sending when the reset comes.
  const std::string chunk(256 * 1024, 'x');
  for (int i = 0; i < 64; ++i) client_.Send(std::vector<uint8_t>(chunk.begin(), chunk.end()));
  ASSERT_EQ(first.Read(1000).size(), 1000u);
  Reset(first, server_.port());
  ExpectReconnected(Ev::COMMUNICATION_FAILURE);
}

TEST_F(TcpFaultTest, StallInTheMiddleOfAMessageTimesOut) {
  Peer first = Connect();
  ASSERT_TRUE(first.Send("the first half of a li"));
  ASSERT_TRUE(rec_.WaitReceived("the first half of a li"));
  // The server keeps the connection open and says nothing more.
  ExpectReconnected(Ev::COMMUNICATION_TIMEOUT);
  EXPECT_FALSE(log_.Contains("Stream reading failed")) << "silence is not a reading fault";
}

TEST_F(TcpFaultTest, ServerThatStopsReadingDoesNotHoldUpTheNextConnection) {
  Peer first = Connect();
  // Far more than the socket buffers hold: the writer blocks on the stalled connection
  // until the read timeout ends it.
  const std::string chunk(256 * 1024, 'y');
  for (int i = 0; i < 64; ++i) client_.Send(std::vector<uint8_t>(chunk.begin(), chunk.end()));
  ExpectReconnected(Ev::COMMUNICATION_TIMEOUT);
  EXPECT_TRUE(client_.IsWriterRunning());
}

}  // namespace
}  // namespace brivo
