/*
 * Runs the repo's nginx through its shell script and reads back what it served. The constructor
 * starts it and takes the port and the CA path from the script's output; Url builds addresses on
 * that port, and Statuses trusts that CA for its own marker request. The run folder ties the calls
 * together: start and stop are both given it, and the access log is read from it.
 */
#include "nginx_server.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "pack_server.h"
#include "backends/curl/curl_transfer.h"

namespace brivo::testing {
namespace {

std::string Script() { return std::string(BRIVO_SOURCE_DIR) + "/deploy/nginx/local.sh"; }

}  // namespace

NginxServer::NginxServer(const std::string& root, const std::string& run_dir) : run_(run_dir) {
  std::string out;
  int rc = RunCommand("bash '" + Script() + "' start '" + root + "' '" + run_ + "'", &out);
  std::smatch m;
  if (rc != 0 || !std::regex_search(out, m, std::regex("PORT (\\d+)")))
    throw std::runtime_error("nginx did not start: " + out);
  port_ = std::stoi(m[1]);
  if (!std::regex_search(out, m, std::regex("CA (\\S+)")))
    throw std::runtime_error("nginx named no CA: " + out);
  ca_ = m[1];
}

NginxServer::~NginxServer() {
  std::string out;
  RunCommand("bash '" + Script() + "' stop '" + run_ + "'", &out);
}

std::string NginxServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::vector<int> NginxServer::Statuses(const std::string& path) const {
  // A fresh number for each call, so a marker logged for an earlier call on this object cannot end
  // the wait too soon.
  const std::string mark = "mark-" + std::to_string(++marks_);
  TransferSettings settings;
  settings.ca_file = ca_;
  std::string ignored;
  std::atomic<bool> no{false};
  TransferToMemory(Url(mark), &ignored, 4096, settings, no);  // a 404, logged like any other
  auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    // Lines of the combined format: ... "GET /path HTTP/1.1" 206 ...
    std::vector<int> out;
    bool marked = false;
    // The log is read again from its start on each pass, into a new list, so statuses found on an
    // earlier pass are not counted twice.
    std::ifstream log(run_ + "/access.log");
    const std::string request = "\"GET /" + path + " ";
    for (std::string line; std::getline(log, line);) {
      // The space after the name keeps mark-1 from matching the line of mark-10.
      marked = marked || line.find("\"GET /" + mark + " ") != std::string::npos;
      auto at = line.find(request);
      if (at == std::string::npos) continue;
      auto close = line.find("\" ", at + 1);
      // Two characters on from the closing quote is the status: for "GET /07 HTTP/1.1" 206 512,
      // atoi starts at 206 and stops at the space.
      if (close != std::string::npos) out.push_back(std::atoi(line.c_str() + close + 2));
    }
    if (marked) return out;
    if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("nginx never logged " + mark);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace brivo::testing
