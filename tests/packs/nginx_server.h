#pragma once
// The repo's nginx config (deploy/nginx/local.sh) serving a folder over HTTPS on a
// loopback port for as long as the object lives, with a CA made for it.
#include <string>
#include <vector>

namespace brivo::testing {

class NginxServer {
 public:
  // Throws with nginx's own words when it does not start.
  explicit NginxServer(const std::string& root, const std::string& run_dir);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port() const { return port_; }
  const std::string& ca_file() const { return ca_; }
  std::string Url(const std::string& path) const;  // path without leading "/"
  // The status codes nginx answered for that path, in order (from its access log), up to
  // now: a request of its own marks the end, and once nginx has logged that one it has
  // logged every earlier one (one worker, one request after the other).
  std::vector<int> Statuses(const std::string& path) const;
  int Hits(const std::string& path) const { return static_cast<int>(Statuses(path).size()); }

 private:
  std::string run_;
  std::string ca_;
  int port_ = 0;
  mutable int marks_ = 0;
};

}  // namespace brivo::testing
