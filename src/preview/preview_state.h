// The preview state: the job ticket, the host's print settings and the PPD read into the
// paper-view block (core/core_context.h) that the sheet picture and the setting icons are drawn
// from. Each getter maps one setting's choice keyword to a number.
//
// Getters on choices read the ticket, else the PPD's default choice (mMarkedChoice); they answer
// 0 when either had a value, -1 when neither had, -50 without session record or out value, and
// always write the result the value maps to (the "absent" result when nothing matched).
// Keyword comparisons are exact.
#pragma once

#include <cstdint>

#include "cf/string.h"

struct ZTSession;
struct PaperViewInfoBlock;

// The ticket's string for the key (retained), else the PPD's default choice; *out is null first.
// 0, -1 when neither has one, -50 without an argument.
int32_t mMarkedChoice(ZTSession* session, const cf::String* key, cf::Ref<cf::String>* out);

// ---- choices (results as the paper-view block encodes them)

int32_t GetBookletType(ZTSession* session, int32_t* out);    // 0 none, 1 top, 2 bottom, 3 right, 4 left
int32_t GetPosterType(ZTSession* session, int32_t* out);     // 0 none, or tiles per side 2...4
int32_t Get2in1Type(ZTSession* session, int32_t* out);       // 0 none, 1...6
int32_t GetDuplexType(ZTSession* session, int32_t* out);     // 0 one-sided, 1 two-sided
int32_t GetBindPosition(ZTSession* session, int32_t* out);   // 0 left, 1 right, 2 top
int32_t GetPunchOption(ZTSession* session, int32_t* out);    // 0 none, 1...3 two to four holes
int32_t GetStapleOption(ZTSession* session, int32_t* out);   // 0 none, 1 left, 2 right, 3 two
int32_t GetOutputMethod(ZTSession* session, int32_t* out);   // 0...6
int32_t GetFold(ZTSession* session, int32_t* out);           // 0...6
int32_t GetOriginalImageType(ZTSession* session, int32_t* out);  // 0...7, -1 not set
int32_t GetAuthentication(ZTSession* session, int32_t* out);     // 1 on, 0 off, -1 not set
int32_t GetAccountTrack(ZTSession* session, int32_t* out);
int32_t GetCopyProtect(ZTSession* session, int32_t* out);
// "JimonModeHideOption" On 1 / Off 0; only without a result there, "CopyProtectOption" 4...7.
int32_t GetJimonModeHideOption(ZTSession* session, int32_t* out);

// ---- flags: the value is exactly "True"

bool bGetPosterBorder(ZTSession* session);
bool bGetPunch(ZTSession* session);
bool bGetStaple(ZTSession* session);
bool bGetWMark(ZTSession* session);
bool bGetForm(ZTSession* session);

// ---- the host's print settings

// 0 fixed colour, 1 colour, 2 grey; the ticket, else the PPD default, else 2. The ticket read's
// status.
int32_t GetSelectColor(ZTSession* session, int32_t* out);
// Rows x columns of the host's layout when it is on (each 1 when unreadable), else 1. The status
// of the on/off read, or with the layout on, of the columns read.
int32_t GetNupFaces(ZTSession* session, int32_t* out);
// The host's page order; 1 and the read's status when it has none.
int32_t GetNupLayout(ZTSession* session, int32_t* out);
// The host's border type when borders are on; otherwise -1 (or the read's status) and *out kept.
int32_t GetBorderType(ZTSession* session, int32_t* out);
// (GetNupFaces, GetNupLayout and GetBorderType answer 0 and write nothing without session record,
// out value or print settings.)
// The copy count; *out is 0 first. -50 without out value.
int32_t GetNumberOfCopies(ZTSession* session, int32_t* out);

// Fills the block from its session record's ticket, print settings and PPD. 0; -50 without block.
int32_t GetPaperViewInfo(PaperViewInfoBlock* block);
