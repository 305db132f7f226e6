#pragma once
#include <functional>
#include <string>

#include "platform/core/Scheduler.h"

namespace korvel {

// Sends the runtime's network-change notice when the machine's set of
// network interfaces (up, not loopback, with their addresses) changes,
// including to none. A desktop stands in this way for the phone's
// connectivity broadcast; the check is cheap and runs every few seconds.
class NetworkWatcher {
  public:
    using Snapshot = std::function<std::string()>;
    explicit NetworkWatcher(double intervalMs = 3000, Snapshot snapshot = interfaces);
    ~NetworkWatcher();
    NetworkWatcher(const NetworkWatcher&) = delete;
    NetworkWatcher& operator=(const NetworkWatcher&) = delete;

    // The machine's interfaces as one comparable text.
    static std::string interfaces();
    // Compares now; sends the notice on a change.
    void check();

  private:
    Snapshot snapshot_;
    std::string last_;
    TimerId timer_ = kNoTimer;
};

}  // namespace korvel
