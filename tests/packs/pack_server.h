#pragma once
// Runs pack_server.py on a loopback port for as long as the object lives.
#include <sys/types.h>

#include <string>

namespace brivo::testing {

class PackServer {
 public:
  // cert/key given: HTTPS. Throws when the server does not come up.
  explicit PackServer(const std::string& root, const std::string& cert = {},
                      const std::string& key = {});
  ~PackServer();
  PackServer(const PackServer&) = delete;
  PackServer& operator=(const PackServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const;  // path without leading "/"
  // Requests for that file, through any of the server's variants.
  int Hits(const std::string& path) const;
  // The Range header of the last request for that file, "none" without one.
  std::string LastRange(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
};

// A loopback port with nothing listening on it.
int ClosedPort();

// Runs a command through the shell; returns its exit status, output in *out.
int RunCommand(const std::string& command, std::string* out);

}  // namespace brivo::testing
