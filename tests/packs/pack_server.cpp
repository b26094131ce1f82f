/*
 * Starts the Python test server as a child process and talks to it over loopback, and holds the
 * shell and port helpers other tests use. The constructor learns the port from the first line the
 * child prints, and the destructor ends the child and waits for it. Url, Hits and LastRange depend
 * on that port; the last two ask the server for its own records through PlainGet, which speaks
 * plain HTTP only.
 */
#include "pack_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace brivo::testing {
namespace {

// A bare GET on loopback: enough for the server's plain-text hit counter.
std::string PlainGet(int port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot reach the test server");
  }
  // Connection: close matters: the read loop below ends only when the server closes its side.
  std::string req = "GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  (void)!::write(fd, req.data(), req.size());
  std::string reply;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) reply.append(buf, static_cast<size_t>(n));
  ::close(fd);
  // The body starts four characters on, after the blank line that ends the headers. A reply
  // without one gives an empty string, on which the stoi in Hits throws.
  auto body = reply.find("\r\n\r\n");
  return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

}  // namespace

PackServer::PackServer(const std::string& root, const std::string& cert, const std::string& key)
    : tls_(!cert.empty()) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {BRIVO_PYTHON3, std::string(BRIVO_SOURCE_DIR) + "/tests/packs/pack_server.py",
                                   "--root", root};
  if (tls_) args.insert(args.end(), {"--cert", cert, "--key", key});
  // These pointers lead into the strings of args, so args must not change or go away before the
  // spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The program is given as a path and not searched for in PATH. Failure comes back as the return
  // value, not through errno.
  int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start python3");
  }
  // The parent's write end is closed by now, so a child that dies before printing gives end of
  // file here instead of a read that never returns.
  FILE* f = ::fdopen(out[0], "r");
  char line[64] = {};
  if (!std::fgets(line, sizeof line, f) || std::sscanf(line, "PORT %d", &port_) != 1) {
    // A constructor that throws gets no destructor call, so the child has to be killed and reaped
    // here.
    std::fclose(f);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the test server did not start");
  }
  std::fclose(f);
}

PackServer::~PackServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

std::string PackServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

int PackServer::Hits(const std::string& path) const {
  if (tls_) throw std::logic_error("hit counts are read over plain HTTP only");
  return std::stoi(PlainGet(port_, "hits/" + path));
}

std::string PackServer::LastRange(const std::string& path) const {
  if (tls_) throw std::logic_error("ranges are read over plain HTTP only");
  return PlainGet(port_, "lastrange/" + path);
}

int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, which lets the system choose a free one; getsockname then tells which it
  // was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // nobody listens there now
  return ntohs(addr.sin_port);
}

int RunCommand(const std::string& command, std::string* out) {
  // In a compound command such as "a; b" the redirection covers only b, so the error output of a
  // would not be captured.
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  out->clear();
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
  int status = ::pclose(p);
  // A command ended by a signal has no exit status and gives -1, as does a shell that could not be
  // started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace brivo::testing
