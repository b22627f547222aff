#pragma once
// Multicast callbacks. Handlers run in the order they were added; adding or removing a handler
// while the event is being raised takes effect at the next raise, because a raise runs over the
// handler list as it was when the raise began.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bb {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = int;

  Id add(Handler h) {
    Id id = nextId_++;
    mutableList().push_back({id, std::move(h)});
    return id;
  }
  void remove(Id id) {
    auto& list = mutableList();
    std::erase_if(list, [id](const Entry& e) { return e.id == id; });
  }
  void clear() { list_ = std::make_shared<List>(); }
  bool empty() const { return list_->empty(); }
  std::size_t size() const { return list_->size(); }

  void raise(Args... args) const {
    std::shared_ptr<const List> snapshot = list_;  // keeps this raise's list alive and unchanged
    for (const Entry& e : *snapshot) e.handler(args...);
  }
  void operator()(Args... args) const { raise(std::forward<Args>(args)...); }

 private:
  struct Entry {
    Id id;
    Handler handler;
  };
  using List = std::vector<Entry>;

  // Copy-on-write: a raise in progress holds the old list, so edits go to a fresh copy.
  List& mutableList() {
    if (list_.use_count() > 1) list_ = std::make_shared<List>(*list_);
    return *list_;
  }

  std::shared_ptr<List> list_ = std::make_shared<List>();
  Id nextId_ = 1;
};

// Removes its handler when it goes out of scope; for components that subscribe to longer-lived
// events.
template <class... Args>
class Subscription {
 public:
  Subscription() = default;
  Subscription(Event<Args...>& e, typename Event<Args...>::Handler h) : event_(&e), id_(e.add(std::move(h))) {}
  Subscription(Subscription&& o) noexcept : event_(std::exchange(o.event_, nullptr)), id_(o.id_) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      event_ = std::exchange(o.event_, nullptr);
      id_ = o.id_;
    }
    return *this;
  }
  ~Subscription() { reset(); }
  void reset() {
    if (event_) event_->remove(id_);
    event_ = nullptr;
  }

 private:
  Event<Args...>* event_ = nullptr;
  typename Event<Args...>::Id id_ = 0;
};

}  // namespace bb
