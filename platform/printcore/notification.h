// The destination-paper notification: the host posts it on the main thread, through the
// toolkit's default notification centre, when the paper of the chosen destination changes.
#pragma once

namespace pc {

inline constexpr const char* kPMPrintDestinationPaperDidChangeNotification =
    "PMPrintDestinationPaperDidChangeNotification";

}  // namespace pc
