// brivo-tcp HOST PORT [--retry-ms N] [--timeout-ms N]
// Keeps a connection to the server with the TCP client component: prints its events and
// the text it receives, sends each line typed on stdin, and quits cleanly at end of input.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "net/tcp_client.h"
#include "engine/engine_context.h"
#include "engine/object.h"

int main(int argc, char** argv) {
  using brivo::TCPClientComponent;
  CLI::App app{"Connects to a TCP server, prints what it sends and sends the lines typed on stdin"};
  std::string host;
  int port = 0;
  int retry_ms = 2000;
  int timeout_ms = 5000;
  app.add_option("HOST", host, "Server address")->required();
  app.add_option("PORT", port, "Server port")->required()->check(CLI::Range(1, 65535));
  app.add_option("--retry-ms", retry_ms, "Delay before reconnecting, ms")->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  app.add_option("--timeout-ms", timeout_ms, "Silence that counts as a lost connection, ms")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  CLI11_PARSE(app, argc, argv);

  // Without a scene: the object lives here, and waking it does not move it anywhere.
  brivo::EngineContext engine;
  auto object = std::make_unique<brivo::SceneObject>("TCPClient");
  auto* client = object->AddComponent<TCPClientComponent>();
  client->Ip = host;
  client->Port = port;
  client->ConnectRetryInverval = retry_ms;
  client->ReadDataTimeout = timeout_ms;
  engine.scenes.Awaken(object.get());

  // Both handlers run on the client's worker thread.
  std::mutex out_mu;
  client->OnEvent.Add([&out_mu](TCPClientComponent::Events e, TCPClientComponent*) {
    std::lock_guard lock(out_mu);
    std::fprintf(stdout, "* %s\n", TCPClientComponent::EventName(e));
    std::fflush(stdout);
  });
  client->OnMessageReceived.Add([&out_mu](std::string data) {
    std::lock_guard lock(out_mu);
    std::fwrite(data.data(), 1, data.size(), stdout);
    std::fflush(stdout);
  });

  try {
    client->Connect();
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "brivo-tcp: %s\n", e.what());
    return 2;
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!client->isConnected()) {
      std::lock_guard lock(out_mu);
      std::fprintf(stdout, "* not connected, line dropped\n");
      std::fflush(stdout);
      continue;
    }
    client->Send(line);
  }
  client->OnApplicationQuit();
  return 0;
}
