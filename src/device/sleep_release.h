// Releasing a printer from deep sleep before it is queried: for models whose sleep mode is
// "Sleep2", the sleep state is polled over SNMP until the printer no longer reports it.
#pragma once

#include <cstdint>

#include "device/snmp.h"

namespace ui {
class Responder;
}
struct ZTSession;

// 0 when the printer is awake or the model needs no release; -1 when it still reported sleep
// after the last poll; else the failing query's status. While it sleeps the waiting dialog is
// sent "updateMessage:" with the wake-up text (on the main thread, not waited for), and the
// waiting text again at the end.
int32_t PDECoreSleepReleaseByMIB(ZTSession* session, ui::Responder* waitingDialog, MibCancelFlag* cancel);
