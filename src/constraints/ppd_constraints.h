// The PPD's own UI constraints ("when option1 has choice1, choice2 of option2 is not allowed").
//
// The panel copies the PPD's constraint records into the core context once (CstList); each pane
// gets the rows that name one of its keys; the constraint update pass then applies, for every
// row whose first half is in effect, the second half to the pane: the control bound to option2
// loses the constrained item (or the whole control), and when the pane does not show option2 the
// ticket's value of option2 moves to a choice the PPD accepts. Main thread only.
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "core/core_context.h"

struct CTbl;
struct PDEControlData;
struct KEYTABLE_UICST_PPD;
struct _ticketCacheNode;

// One row of a pane's constraint list, laid out like the PPD library's constraint record:
// option1, choice1, option2, choice2, each NUL-terminated in 41 bytes. An empty choice2
// constrains the whole of option2; an empty choice1 holds only while option1's value is empty.
using PPDCstRow = char[4][41];
inline constexpr int kPPDCstOption1 = 0;
inline constexpr int kPPDCstChoice1 = 1;
inline constexpr int kPPDCstOption2 = 2;
inline constexpr int kPPDCstChoice2 = 3;
class PPDConstraintIndex;

// One pane list handed out by the constraint list (spelled _UIConstraintsListLocalCtrl on the
// platform; reserved in C++).
struct UIConstraintsListLocalCtrl {
  UIConstraintsListLocalCtrl* self;
  UIConstraintsListLocalCtrl* prev;
  UIConstraintsListLocalCtrl* next;
  PPDCstRow* rows;  // owned
  int32_t count;
  PPDConstraintIndex* index;  // owned: the rows indexed by option, for the pass
};

// Copies every constraint of the PPD into the list and indexes it by option keyword; a list
// initialised before is finalised first. -50 when either argument is missing, else 0 (a PPD
// without constraints, or memory running out, leaves the list empty).
int32_t UIConstraintsPPDInitializeArgument(ppd_file_t* ppd, UIConstraintsList* list);
// Frees the copy and its index; the count becomes 0. -50 without a list, else 0.
int32_t UIConstraintsPPDFinalize(UIConstraintsList* list);

// The rows that name a key of the key table (up to its first row with an empty key) as option1
// or option2, in PPD order; *count receives their number. The list owns the rows (released with
// ReleaseUIConstrainstPPDListForEveryUserPaneArgument). Null, with *count 0, when no row concerns
// the pane or an argument is missing.
PPDCstRow* CreateUIConstrainstPPDListForEveryUserPaneArgument(const KEYTABLE_UICST_PPD* keyTable, int32_t* count,
                                                              UIConstraintsList* list);
// Frees every pane list handed out; the node count becomes 0.
void ReleaseUIConstrainstPPDListForEveryUserPaneArgument(UIConstraintsList* list);

// The PPD pass over a pane's rows (the PPD of the print session; none does nothing). Each row
// works both ways: while one side holds, the control showing the other side loses the choices it
// names (a side without a choice names every choice but None, Off and False). A control left on
// such a choice moves to its first enabled item, when the first side still holds; an option the
// pane does not show moves in the ticket to its first choice libcups accepts. *changed is
// cleared first and set when a control moved (the caller then runs its pass again). Ticket
// values read on the way join the pass's ticket cache. Always 0.
int32_t UpdateUIConstraintsPPDArgument(const PPDCstRow* rows, int32_t count, const KEYTABLE_UICST_PPD* keyTable,
                                       int32_t keyCount, CTbl* table, ZTSession* session,
                                       _ticketCacheNode** cacheHead, int32_t* cacheCount, bool* changed);
int32_t UpdateUIConstraintsPPDImplementArgument(const PPDCstRow* rows, int32_t count,
                                                const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, CTbl* table,
                                                ZTSession* session, _ticketCacheNode** cacheHead,
                                                int32_t* cacheCount, bool* changed);

// Applies the second half of one row to the control bound to option2: disables the constrained
// items, moves a control off a constrained current choice (writing the ticket and setting
// *changed), and disables a check box, and any control that has no items, in every case.
void UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlData* control, ppd_file_t* ppd,
                                                        const PPDCstRow* row, ZTSession* session, bool* changed);

// For panes: when the ticket's values of key1 and key2 are constrained by a row (key1 value ->
// key2 value), toggle flips key2 between "True" and "False"; otherwise key2 moves to its first
// choice that no such row constrains (its first choice when every one is). *changed tells
// whether the ticket was written. 0 (also when either value is missing).
int32_t UpdateConstraintsPPDArgument(UIConstraintsList* list, ZTSession* session, const cf::String* key1,
                                     const cf::String* key2, bool toggle, bool* changed);
