#pragma once
// What a server says identifies one version of a file. A partial pack in the cache keeps
// them so a resumed transfer, whichever backend makes it, can be checked against them.
#include <string>

namespace brivo {

struct Validators {
  std::string etag;
  std::string last_modified;
  bool empty() const { return etag.empty() && last_modified.empty(); }
};

}  // namespace brivo
