/*
 * Keeps a process-wide list of observers behind a mutex and calls them in the order they
 * registered. A token names each registration, and posting works from a snapshot of tokens, so the
 * list may change while observers run.
 */
#include "printcore/notification.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace pc {
namespace {

struct Entry {
  ObserverToken token;
  PaperObserver fn;
};

struct Center {
  std::mutex mu;
  std::vector<Entry> entries;
  ObserverToken next = 1;
};

Center& center() {
  static Center* c = new Center;  // never destroyed: observers may unregister during exit
  return *c;
}

}  // namespace

ObserverToken addDestinationPaperObserver(PaperObserver observer) {
  Center& c = center();
  std::lock_guard<std::mutex> g(c.mu);
  ObserverToken t = c.next++;
  c.entries.push_back({t, std::move(observer)});
  return t;
}

void removeDestinationPaperObserver(ObserverToken token) {
  Center& c = center();
  std::lock_guard<std::mutex> g(c.mu);
  std::erase_if(c.entries, [token](const Entry& e) { return e.token == token; });
}

void postDestinationPaperDidChange(cf::Object* sender) {
  Center& c = center();
  std::vector<ObserverToken> tokens;
  {
    std::lock_guard<std::mutex> g(c.mu);
    // An observer added during the round is not in the snapshot and waits for the next post.
    for (const auto& e : c.entries) tokens.push_back(e.token);
  }
  // Observers run without the lock, so they may add or remove observers.
  for (ObserverToken t : tokens) {
    PaperObserver fn;
    {
      std::lock_guard<std::mutex> g(c.mu);
      auto it = std::find_if(c.entries.begin(), c.entries.end(), [t](const Entry& e) { return e.token == t; });
      // An earlier observer may have removed this one since the snapshot.
      if (it == c.entries.end()) continue;
      // Copied, so the function survives its own removal while it runs.
      fn = it->fn;
    }
    fn(sender);
  }
}

}  // namespace pc
