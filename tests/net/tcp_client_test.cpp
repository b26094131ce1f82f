#include "net/tcp_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "event_recorder.h"
#include "loopback.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/engine_context.h"
#include "support/engine_fixture.h"

namespace brivo {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::Peer;
using testing::RefusingPort;
using Ev = TCPClientComponent::Events;

using Recorder = testing::EventRecorder;
std::string Names(const std::vector<Ev>& events) { return Recorder::NamesOf(events); }

// The events up to and including the first `n` of them.
std::vector<Ev> First(std::vector<Ev> events, size_t n) {
  // A shorter list is returned as it is: resize would pad it with default events, and a comparison
  // could then show events that never came.
  if (events.size() > n) events.resize(n);
  return events;
}

class TcpClientTest : public test::EngineFixture {
 protected:
  // The waits of 200 and 500 replace the defaults of 10000 and 5000, so tests that need a retry or
  // a read timeout end soon. The recorder is attached before any Connect, or the first CONNECTING
  // could be missed.
  void SetUp() override {
    object_ = std::make_unique<SceneObject>("Link");
    client_ = object_->AddComponent<TCPClientComponent>();
    client_->Ip = "127.0.0.1";
    client_->ConnectRetryInverval = 200;
    client_->ReadDataTimeout = 500;
    rec_.Attach(*client_);
  }
  // Connects to the server and returns the server's side of the first connection.
  Peer ConnectTo(LoopbackServer& server) {
    client_->Port = server.port();
    client_->Connect();
    // Accept gives an invalid peer instead of throwing when nobody came. The checks here are
    // EXPECT because ASSERT does not compile in a function that returns a value.
    Peer p = server.Accept();
    EXPECT_TRUE(p.valid());
    // The server can accept before the client has raised CONNECTED, so this wait is what lets
    // callers Send or read the event list at once.
    EXPECT_TRUE(rec_.WaitEvent(Ev::CONNECTED));
    return p;
  }

  // Declared first, destroyed last: the client's threads are joined before these go.
  LogCapture log_;
  Recorder rec_;
  std::unique_ptr<SceneObject> object_;
  // Borrowed from object_, which owns the component; it dangles once object_ is reset.
  TCPClientComponent* client_ = nullptr;
};

TEST_F(TcpClientTest, UnsetOrAnyAddressFailsAtOnce) {
  for (const char* ip : {"", "0.0.0.0"}) {
    SCOPED_TRACE(ip);
    client_->Ip = ip;
    try {
      client_->Connect();
      FAIL() << "Connect did not throw";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "TCPClientComponent invalid ip adress");
    }
    EXPECT_FALSE(client_->IsWorkerRunning());
  }
  // Two calls, two entries: the call is logged even when its address is then refused.
  EXPECT_EQ(log_.Count("Le connect"), 2);
  EXPECT_FALSE(log_.Contains("Working thread started"));
  EXPECT_TRUE(rec_.Events().empty());
}

TEST_F(TcpClientTest, ScenesSetTheFieldsAndBindTheOperations) {
  RegisterNetComponents(engine_.registry);
  const ComponentInfo* info = Registry::Get().Find("TCPClientComponent");
  ASSERT_NE(info, nullptr);
  for (const char* op : {"Connect", "Disconnect"}) EXPECT_NE(info->FindOp(op), nullptr) << op;

  // A component straight from the factory shows the defaults; client_ would show the values from
  // SetUp.
  auto fresh = info->create();
  auto* d = dynamic_cast<TCPClientComponent*>(fresh.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Ip, "127.0.0.1");
  EXPECT_EQ(d->Port, 5657);
  EXPECT_EQ(d->ConnectRetryInverval, 10000);
  EXPECT_EQ(d->ReadDataTimeout, 5000);

  // Each value differs from its default above, so a field that the loader skipped would show.
  auto scene = LoadSceneFromJson("Net", R"({"objects": [{"name": "Link", "components": [
      {"type": "TCPClientComponent", "Ip": "10.1.2.3", "Port": 7001,
       "ConnectRetryInverval": 250, "ReadDataTimeout": 900}]}]})", "net.json");
  auto* c = scene->Root(0)->GetComponent<TCPClientComponent>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Ip, "10.1.2.3");
  EXPECT_EQ(c->Port, 7001);
  EXPECT_EQ(c->ConnectRetryInverval, 250);
  EXPECT_EQ(c->ReadDataTimeout, 900);
}

TEST_F(TcpClientTest, NoServerIsAConnectionErrorAndRetries) {
  RefusingPort port;
  client_->Port = port.port();
  client_->Connect();
  // The second CONNECTING proves that the first attempt ended and its retry wait ran out, so the
  // three events compared next are already there.
  ASSERT_TRUE(rec_.WaitEvent(Ev::CONNECTING, 2)) << Names(rec_.Events());
  EXPECT_EQ(First(rec_.Events(), 3), (std::vector<Ev>{Ev::CONNECTING, Ev::CONNECTION_ERROR, Ev::CONNECTING}))
      << Names(rec_.Events());
  EXPECT_TRUE(log_.Contains("Working thread started"));
  EXPECT_TRUE(log_.Contains("Error connecting to 127.0.0.1:" + std::to_string(port.port())));
  EXPECT_TRUE(log_.Contains("EPIC FAIL!!!"));
  EXPECT_FALSE(client_->isConnected());
}

TEST_F(TcpClientTest, SilenceOrAClosedServerEndsTheConnectionAndReconnects) {
  struct Case {
    const char* name;
    bool server_closes;
    Ev outcome;
  };
  for (const Case& c : {Case{"silent", false, Ev::COMMUNICATION_TIMEOUT},
                        Case{"closes", true, Ev::COMMUNICATION_FAILURE}}) {
    SCOPED_TRACE(c.name);
    // Declared before the client so that it outlives the client's threads. Each case needs a new
    // client, because one that has quit refuses to connect again.
    Recorder rec;
    TCPClientComponent client;
    client.Ip = "127.0.0.1";
    client.ConnectRetryInverval = 200;
    client.ReadDataTimeout = 500;
    rec.Attach(client);
    LoopbackServer server;
    client.Port = server.port();
    EXPECT_FALSE(client.isConnected());
    client.Connect();
    Peer first = server.Accept();
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(rec.WaitEvent(Ev::CONNECTED));
    EXPECT_TRUE(client.isConnected());
    if (c.server_closes) first.Close();

    ASSERT_TRUE(rec.WaitEvent(c.outcome)) << Names(rec.Events());
    Peer second = server.Accept();
    EXPECT_TRUE(second.valid());
    ASSERT_TRUE(rec.WaitEvent(Ev::CONNECTED, 2)) << Names(rec.Events());
    EXPECT_EQ(First(rec.Events(), 5),
              (std::vector<Ev>{Ev::CONNECTING, Ev::CONNECTED, c.outcome, Ev::CONNECTING, Ev::CONNECTED}))
        << Names(rec.Events());
    EXPECT_TRUE(log_.Contains("Connected to 127.0.0.1:" + std::to_string(server.port())));
    // Silence and a server's close are orderly ends, not reading faults.
    EXPECT_FALSE(log_.Contains("Stream reading failed"));
    // Quitting joins the threads first, so no late line from this client can land in the log after
    // it is cleared for the next case.
    client.OnApplicationQuit();
    log_.Clear();
  }
}

TEST_F(TcpClientTest, SendWritesLinesAsAsciiAndBytesAsTheyAre) {
  LoopbackServer server;
  Peer peer = ConnectTo(server);
  client_->Send(std::string("PING"));
  EXPECT_EQ(peer.Read(5), "PING\n");

  client_->Send(std::string("olá"));  // one '?' per character outside ASCII
  // An empty string still sends its newline, which is the second \n in the expected bytes; the
  // byte vector after it gets none.
  client_->Send(std::string());
  client_->Send(std::vector<uint8_t>{0x00, 0xC3, 0xA1, 0xFF});
  client_->Send(std::string("end"));
  // The literal is split after \xFF because a hex escape takes every hex digit that follows, and
  // the e of "end" is one.
  const char expected[] = "ol?\n\n\x00\xC3\xA1\xFF" "end\n";
  // The data holds a zero byte, so its length is given: sizeof counts 14 with the closing zero,
  // which leaves 13 bytes to compare.
  EXPECT_EQ(peer.Read(sizeof expected - 1), std::string(expected, sizeof expected - 1));
}

TEST_F(TcpClientTest, ReceivedBytesArriveInChunksOfAtMost1024AsText) {
  LoopbackServer server;
  Peer peer = ConnectTo(server);
  std::string data;
  while (data.size() < 3000) data += "ação " + std::to_string(data.size()) + "\n";
  data.resize(3000);
  ASSERT_TRUE(peer.Send(data));

  ASSERT_TRUE(rec_.WaitReceived(data.size()));
  auto messages = rec_.Messages();
  // Two full chunks hold 2048 bytes, short of 3000, so at least three must come. More are fine,
  // since TCP may hand the data over in smaller pieces.
  EXPECT_GE(messages.size(), 3u);
  std::string joined;
  for (auto& m : messages) {
    EXPECT_LE(m.size(), 1024u);
    EXPECT_FALSE(m.empty());
    joined += m;
  }
  EXPECT_EQ(joined, data);  // bytes as they came, UTF-8 split or not
}

TEST_F(TcpClientTest, FailingSubscribersEndTheStepAndReconnect) {
  LoopbackServer server;
  // exchange(false) makes each fault fire once, so the connection after it can succeed.
  // fail_connected starts off, which lets the first two connects through.
  std::atomic<bool> fail_connected{false}, fail_message{true};
  client_->OnEvent.Add([&](Ev e, TCPClientComponent*) {
    if (e == Ev::CONNECTED && fail_connected.exchange(false)) throw std::runtime_error("handler");
  });
  client_->OnMessageReceived.Add([&](std::string) {
    if (fail_message.exchange(false)) throw std::runtime_error("handler");
  });

  // A message subscriber that throws: no outcome event, the connection is dropped and made anew.
  Peer first = ConnectTo(server);
  ASSERT_TRUE(first.Send("x"));
  Peer second = server.Accept();
  EXPECT_TRUE(second.valid());
  EXPECT_TRUE(first.WaitClosed());
  ASSERT_TRUE(rec_.WaitEvent(Ev::CONNECTED, 2)) << Names(rec_.Events());
  EXPECT_EQ(First(rec_.Events(), 4), (std::vector<Ev>{Ev::CONNECTING, Ev::CONNECTED, Ev::CONNECTING, Ev::CONNECTED}))
      << Names(rec_.Events());
  EXPECT_FALSE(log_.Contains("Error connecting"));

  // A handler of CONNECTED that throws: the connect counts as failed.
  fail_connected = true;
  // The flag is set before this close, because the close is what sets off the next connect.
  second.Close();
  ASSERT_TRUE(rec_.WaitEvent(Ev::CONNECTION_ERROR)) << Names(rec_.Events());
  Peer third = server.Accept();
  EXPECT_TRUE(third.valid());
  EXPECT_TRUE(third.WaitClosed());  // the failed connect is closed again
  EXPECT_TRUE(log_.Contains("Error connecting to 127.0.0.1:" + std::to_string(server.port())));
  Peer fourth = server.Accept();
  EXPECT_TRUE(fourth.valid());
  // The third connect was recorded as CONNECTED before its handler threw, so the fourth connection
  // brings the count to 4.
  EXPECT_TRUE(rec_.WaitEvent(Ev::CONNECTED, 4)) << Names(rec_.Events());
}

TEST_F(TcpClientTest, SendWithoutAConnectionSendsNothing) {
  client_->Send(std::string("early"));
  client_->Send(std::vector<uint8_t>{'e', '\n'});
  EXPECT_FALSE(client_->IsWriterRunning());
  EXPECT_FALSE(log_.Contains("Error writting"));

  LoopbackServer server;
  Peer peer = ConnectTo(server);
  client_->Send(std::string("late"));
  // Had "early" been queued, these five bytes would be its first five and not "late\n".
  EXPECT_EQ(peer.Read(5), "late\n");  // nothing held back from before
}

TEST_F(TcpClientTest, SendsFromManyThreadsArriveWholeAndInOrder) {
  LoopbackServer server;
  Peer peer = ConnectTo(server);
  constexpr int kThreads = 4, kLines = 100;
  auto line = [](int t, int i) { return std::to_string(t) + ":" + std::to_string(i) + ":" + std::string(300, 'a' + t); };
  std::vector<std::thread> senders;
  size_t total = 0;
  for (int t = 0; t < kThreads; t++)
    for (int i = 0; i < kLines; i++) total += line(t, i).size() + 1;
  for (int t = 0; t < kThreads; t++)
    senders.emplace_back([&, t] {
      for (int i = 0; i < kLines; i++) client_->Send(line(t, i));
    });
  std::string got = peer.Read(total, 10000ms);
  // Joined before the ASSERT below, which may return early: destroying a thread that is still
  // joinable ends the whole program.
  for (auto& s : senders) s.join();
  ASSERT_EQ(got.size(), total);

  std::istringstream in(got);
  std::string l;
  std::vector<int> next(kThreads, 0);
  while (std::getline(in, l)) {
    // The first digit names the sender. Lines of different threads may mix freely, but each
    // thread's own must come in order, tracked in next[t]. An empty line gives 0 - 48 = -48 and is
    // caught before it is used as an index.
    int t = l[0] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << l.substr(0, 20);
    ASSERT_EQ(l, line(t, next[t])) << "interleaved or out of order";
    next[t]++;
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

TEST_F(TcpClientTest, ConnectTwiceKeepsOneWorker) {
  LoopbackServer server;
  Peer peer = ConnectTo(server);
  client_->Connect();
  EXPECT_EQ(log_.Count("Le connect: already running"), 1);
  EXPECT_EQ(log_.Count("Working thread started"), 1);
  EXPECT_EQ(rec_.Count(Ev::CONNECTING), 1);
  EXPECT_TRUE(client_->IsWorkerRunning());
}

TEST_F(TcpClientTest, DisconnectFailsThePendingReadAndReconnects) {
  LoopbackServer server;
  Peer first = ConnectTo(server);
  // Disconnect ends the connection but not the worker, which reports a failed read and connects
  // again; only quitting stops it.
  client_->Disconnect();
  ASSERT_TRUE(rec_.WaitEvent(Ev::COMMUNICATION_FAILURE)) << Names(rec_.Events());
  EXPECT_TRUE(log_.Contains("###################Stream reading failed!!!###############################"));
  EXPECT_TRUE(first.WaitClosed());
  Peer second = server.Accept();
  EXPECT_TRUE(second.valid());
  EXPECT_TRUE(rec_.WaitEvent(Ev::CONNECTED, 2));
}

TEST_F(TcpClientTest, QuitStopsAndJoinsEverything) {
  LoopbackServer server;
  Peer peer = ConnectTo(server);
  client_->Send(std::string("hi"));
  EXPECT_EQ(peer.Read(3), "hi\n");
  EXPECT_TRUE(client_->IsWriterRunning());

  client_->OnApplicationQuit();
  EXPECT_FALSE(client_->IsWorkerRunning());
  EXPECT_FALSE(client_->IsWriterRunning());
  EXPECT_TRUE(peer.WaitClosed());
  EXPECT_TRUE(log_.Contains("EPIC FAIL!!!"));
  EXPECT_EQ(rec_.Count(Ev::CONNECTING), 1);  // no reconnect after quitting

  // Sending after the quit logs an error, unlike sending before the first connect, which is
  // silent.
  client_->Send(std::string("late"));
  EXPECT_TRUE(log_.Contains("Error writting to socket... :("));
  client_->Connect();
  EXPECT_TRUE(log_.Contains("Le connect: quitting"));
  EXPECT_FALSE(client_->IsWorkerRunning());
}

TEST_F(TcpClientTest, QuitWakesTheRetryWait) {
  RefusingPort port;
  client_->Port = port.port();
  client_->ConnectRetryInverval = 3600 * 1000;  // a missed wake-up hangs the test
  client_->Connect();
  ASSERT_TRUE(rec_.WaitEvent(Ev::CONNECTION_ERROR));
  // Returns once the worker has ended, so the count of CONNECTING read below can no longer grow.
  client_->OnApplicationQuit();
  EXPECT_FALSE(client_->IsWorkerRunning());
  EXPECT_EQ(rec_.Count(Ev::CONNECTING), 1);
}

TEST_F(TcpClientTest, DestroyingTheObjectWhileConnectedJoinsTheThreads) {
  LoopbackServer server;
  Peer peer = ConnectTo(server);
  client_->Send(std::string("bye"));
  EXPECT_EQ(peer.Read(4), "bye\n");
  object_.reset();  // returns only once worker and writer are joined
  client_ = nullptr;
  EXPECT_TRUE(peer.WaitClosed());
}

TEST_F(TcpClientTest, SubscribersMayComeAndGoWhileEventsAreRaised) {
  RefusingPort port;
  client_->Port = port.port();
  client_->ConnectRetryInverval = 0;
  std::atomic<int> once_calls{0};
  // The id is known only after Add returns, so the handler holds a shared slot that is filled in
  // afterwards. Connect comes later still, so the worker never reads the slot before it is set.
  std::shared_ptr<int> once_id = std::make_shared<int>(0);
  *once_id = client_->OnEvent.Add([&, once_id](Ev, TCPClientComponent* c) {
    once_calls++;
    c->OnEvent.Remove(*once_id);
  });
  client_->Connect();
  for (int i = 0; i < 200; i++) {
    int id = client_->OnEvent.Add([](Ev, TCPClientComponent*) {});
    client_->OnEvent.Remove(id);
  }
  ASSERT_TRUE(rec_.WaitEvent(Ev::CONNECTING, 5));
  // At least five CONNECTING events were raised by now, so a count of 1 shows that a handler can
  // remove itself while it is being called.
  EXPECT_EQ(once_calls.load(), 1);
  client_->OnApplicationQuit();
}

TEST(TcpClientScene, SurvivesSceneChangesAndStopsWhenTheAppQuits) {
  Recorder rec;
  LoopbackServer server;
  // The component lives in this engine's scenes: they (and its threads) go on any exit.
  EngineContext engine;
  auto scene = std::make_unique<Scene>("First");
  auto* c = scene->AddRoot(std::make_unique<SceneObject>("Link"))->AddComponent<TCPClientComponent>();
  c->Port = server.port();
  c->ConnectRetryInverval = 200;
  rec.Attach(*c);
  engine.scenes.SetActiveScene(std::move(scene));
  engine.scenes.SetActiveScene(std::make_unique<Scene>("Second"));
  // The object was added to "First", yet is found after "Second" became active, and at the same
  // address: it was moved to the persistent scene, not copied, so c is still valid.
  ASSERT_EQ(engine.scenes.Find("Link"), &c->object());
  EXPECT_EQ(c->object().scene(), &engine.scenes.PersistentScene());

  c->Connect();
  Peer peer = server.Accept();
  ASSERT_TRUE(rec.WaitEvent(Ev::CONNECTED));
  FrameLoop::Get().NotifyQuit();
  // Checked with no wait in between: the quit notice reaches the component and its worker is
  // stopped before NotifyQuit returns.
  EXPECT_FALSE(c->IsWorkerRunning());
  EXPECT_TRUE(peer.WaitClosed());
}

}  // namespace
}  // namespace brivo
