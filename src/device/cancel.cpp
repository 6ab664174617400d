#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "device/snmp.h"

namespace {

// One lock and one condition for every flag: waits are few and short-lived, and each wakes to
// look at its own flag.
std::mutex gFlagLock;
std::condition_variable gFlagChanged;

void store(MibCancelFlag& flag, int32_t value) {
  {
    std::lock_guard<std::mutex> lock(gFlagLock);
    flag.store(value);
  }
  gFlagChanged.notify_all();
}

}  // namespace

void MibCancelRequest(MibCancelFlag& flag) {
  {
    std::lock_guard<std::mutex> lock(gFlagLock);
    int32_t running = kMibCancelRunning;
    flag.compare_exchange_strong(running, kMibCancelRequested);
  }
  gFlagChanged.notify_all();
}

void MibCancelFinish(MibCancelFlag& flag) { store(flag, kMibCancelFinished); }

void MibCancelWaitFinished(MibCancelFlag& flag) {
  std::unique_lock<std::mutex> lock(gFlagLock);
  // The bound only matters for a flag set without these functions.
  while (flag.load() != kMibCancelFinished) gFlagChanged.wait_for(lock, std::chrono::milliseconds(50));
}

bool MibCancelSleep(MibCancelFlag* flag, int64_t milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
  std::unique_lock<std::mutex> lock(gFlagLock);
  for (;;) {
    if (flag && flag->load() == kMibCancelRequested) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return false;
    gFlagChanged.wait_for(lock, std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(50)));
  }
}
