// The document's paper as the host's page format and print settings describe it, and the
// ticket's "SupportPageSize" derived from it: "Off" for a PPD paper size, the name of the first
// fitting entry of the custom paper list for a size within the PPD's custom limits, else
// "OtherPSize" (which refuses printing).
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "printcore/pm.h"

struct ZTSession;

// The paper name could not be obtained as a string.
inline constexpr int32_t kZTPaperNameNotString = -30892;
// From this system version on paper names are texts, before it identifiers.
inline constexpr uint32_t kZTSystemVersionPaperNames = 0x1040;

// ZTGetDocumentPaperRect (source 2: the page format rebuilt from the print settings).
int32_t GetDocumentPaperRect(ZTSession* session, pc::PMRect* rect, int32_t source);
// The host's page format's orientation.
int32_t GetDocumentOrientation(ZTSession* session, pc::PMOrientation* orientation);
// The page format's paper name; *mustRelease tells whether the name is the caller's own (it is
// always held by the Ref; the flag keeps the platform's contract for callers that track it).
int32_t GetDocumentPaperName(ZTSession* session, cf::Ref<cf::String>* name, uint8_t* mustRelease);
// The custom paper's user name for an identifier, from "com.apple.print.custompapers.plist" in
// the user's preferences folder; *name stays the identifier when the file has none. -1 without
// a preferences folder.
int32_t GetCustomPaperNameFromPlist(const cf::String* paperID, cf::Ref<cf::String>* name, uint8_t* mustRelease);
// The localised name of the destination paper; -1 before 10.4, kZTPaperNameNotString without one.
int32_t CopyDestinationPaperName(ZTSession* session, cf::Ref<cf::String>* name);
// "com.apple.print.PageToPaperMappingType" is the number 2 (scale to the destination paper).
bool IsDocumentUseFitToPage(ZTSession* session);
// The rectangle's width and height, rounded down to whole points, within the PPD's custom page
// size limits (bounds included). False without a PPD. The orientation is not used.
bool IsCustomPaperSizeWithinRange(ZTSession* session, const pc::PMRect* rect, pc::PMOrientation orientation);

// The paper's name for the "PageSize_InvalidAlert" message: a PPD size's display name, else the
// page format's paper name ("(null)" when it has none); null when the PPD has no "PageSize".
cf::Ref<cf::String> CopyDocumentPaperNameArgument(ZTSession* session);
// Writes "SupportPageSize" into the ticket (and marks it in the PPD). Leaves the ticket alone
// when the PPD has no such choices, or a custom size finds no custom paper list. Answers the
// status of reading the paper rectangle (0 when nothing was read).
int32_t UpdateSupportPageSize(ZTSession* session);
