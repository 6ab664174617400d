// Modal alerts and the waiting sheet shared by the frame, the constraint engine and the device
// dialogs. Alerts run as application-modal panels and answer the classic codes: default 1,
// alternate 0, other -1. Main thread only.
#pragma once

#include <cstdint>

#include "cf/string.h"

namespace ui {
class Window;
class Control;
}  // namespace ui
struct PDEControlData;
struct ZTSession;

// Alert types: 2 runs a critical panel; 0, 1 and 3 a normal one; any other shows nothing and
// answers 0.
inline constexpr int16_t kZTAlertTypeCritical = 2;

// Button titles: the default title always; with 2 buttons also the alternate one; with 3 the
// alternate and the other one. The message is shown as it stands, never used as a format.
int32_t MyShowAlertArgument(int16_t type, const cf::String* title, const cf::String* message, int16_t buttonCount,
                            bool ignoredFlag, const cf::String* defaultTitle, const cf::String* alternateTitle,
                            const cf::String* otherTitle, int32_t ignoredNumber, ZTSession* session);
// The same, raised from a control event.
int32_t MyShowAlertForActEvtArgument(int16_t type, const cf::String* title, const cf::String* message,
                                     int16_t buttonCount, bool ignoredFlag, const cf::String* defaultTitle,
                                     const cf::String* alternateTitle, const cf::String* otherTitle,
                                     int32_t ignoredNumber, ZTSession* session);
// One button, no button titles.
int32_t MyShowSimpleAlertArgument(int16_t type, const cf::String* title, const cf::String* message,
                                  ZTSession* session);
int32_t MyShowSimpleAlertForActEvtArgument(int16_t type, const cf::String* title, const cf::String* message,
                                           ZTSession* session);

// The text check of an edit field (controls/control_text_check.h) with its message shown: true for
// records that are not edit fields; otherwise shows the message (if any) as a critical alert and
// answers whether the text is valid.
bool PDEControlDataCheckTextAndShowAlertArgument(PDEControlData* record, const cf::String* label,
                                                 const void* ignored1, const void* ignored2, ZTSession* session);

// A sheet shown while the device link works. The record keeps the three objects alive until
// WaitMessageEnd.
struct WaitMessageRecord {
  cf::Ref<ui::Window> window;
  cf::Ref<ui::Window> sheet;
  cf::Ref<ui::Control> button;  // disabled while waiting; may be null
};

// Null when the window or the sheet is missing. Disables the button; with bringToFront the
// window is centred and made key first (a sheet needs a visible parent).
WaitMessageRecord* WaitMessageStart(ui::Window* window, ui::Window* sheet, bool bringToFront, ui::Control* button);
// Closes and ends the sheet, enables the button again (a push button becomes the default one)
// and frees the record. Null does nothing.
void WaitMessageEnd(WaitMessageRecord* record);
