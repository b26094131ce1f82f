#pragma once
// Events whose handlers are called in the order they were added.
#include <functional>
#include <utility>
#include <vector>

namespace brivo {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler h) {
    int id = next_id_++;
    handlers_.emplace_back(id, std::move(h));
    return id;
  }
  void Remove(int id) {
    std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
  }
  void Clear() { handlers_.clear(); }
  bool Empty() const { return handlers_.empty(); }
  size_t Count() const { return handlers_.size(); }

  // A handler added or removed while raising takes effect from the next raise.
  void Raise(Args... args) const {
    auto copy = handlers_;
    for (auto& [id, h] : copy) h(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_id_ = 1;
};

}  // namespace brivo
