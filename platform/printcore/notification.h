// The destination-paper notification: posted on the main thread when the paper of the chosen
// destination changes. A plain observer list; a host with a notification centre forwards it.
#pragma once

#include <cstdint>
#include <functional>

#include "cf/object.h"

namespace pc {

inline constexpr const char* kPMPrintDestinationPaperDidChangeNotification =
    "PMPrintDestinationPaperDidChangeNotification";

using PaperObserver = std::function<void(cf::Object* sender)>;
using ObserverToken = uint64_t;

// Process-wide list, in registration order. Tokens are never reused; 0 is never a token.
ObserverToken addDestinationPaperObserver(PaperObserver observer);
void removeDestinationPaperObserver(ObserverToken token);
// Calls every observer registered at the time of the post; an observer may remove itself or
// others while the post runs (removed ones are not called afterwards).
void postDestinationPaperDidChange(cf::Object* sender);

}  // namespace pc
