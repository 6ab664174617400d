// What matching rules do to a pane: grey out controls and single items, change or copy values,
// show hint texts and error alerts; the reset before every constraint pass; and the pass itself.
//
// A rule reaches its control through the pane's key table (key -> control ID) and the pane's
// control table (ID -> control). Every pass starts from the reset, so a rule's effect lasts only
// while its conditions hold; values that actions change go to the ticket at once, so later rules
// see them. Main thread only; alerts are shown from within the pass.
#pragma once

#include <cstdint>

#include "constraints/help_control_info.h"

struct CTbl;
struct PDEControlData;
struct KEYTABLE_UICST_PPD;
struct ZTSession;
struct _cstRecord;
struct _ticketCacheNode;

// Enables every control (and every item of lists, radio groups and pop-up menus of more than one
// item); a pop-up menu of one item is disabled with its related controls; menu items lose their
// images. Then the hint: with resetHint, hidden and replaced by "HINT_000" when the bundle has it;
// without, hidden.
void UIConstraintsPPDEnableAllControlsArgument(CTbl* table, const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                                               ZTSession* session, bool resetHint, HelpControlInfo* help);

// For a disabled control: disables every existing control that its key-table row (among the
// first keyCount rows) names as related.
void UIConstraintsPPDDisableRelatedControl(CTbl* table, PDEControlData* control, const KEYTABLE_UICST_PPD* keyTable,
                                           int32_t keyCount);

// Enables items 1 to the item count.
void vRappedEnableAllItems(PDEControlData* control);
// When exactly one item is left enabled, the whole control is disabled.
void vDisableBody(PDEControlData* control);

// ---- rules

// Applies every compiled-in rule whose conditions hold (up to the end marker). Alerts are shown,
// their results not passed on. 0.
int32_t UpdateUIConstraintsSOLIDArgument(const _cstRecord* table, const KEYTABLE_UICST_PPD* keyTable,
                                         int32_t keyCount, CTbl* controls, ZTSession* session, HelpControlInfo* help);
// Applies the rules of the rule file's table (isUI: the UICST file); nothing when it is not
// built. 0, or -1 when an error alert was shown.
int32_t UpdateUIConstraintsPLISTArgument(const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, CTbl* controls,
                                         ZTSession* session, _ticketCacheNode** cacheHead, int32_t* cacheCount,
                                         HelpControlInfo* help, bool isUI);

// The value change of an M_OPE_VRCHG rule, driven by its Object: FeatureValue >= 0 sets (or,
// with IDENT_COPY, copies from the ticket key FeatureItem) the item of every control bound to
// FeatureName; FeatureValue -1 sets the keyword FeatureItem (or the ticket value it names).
void vValueChangeArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                          int32_t keyCount, ZTSession* session);
void vValueChangeWithNumberAndIdentEventArgument(PDEControlData* control, int32_t item, ZTSession* session);
void vValueChangeWithNumberAndIdentCopyArgument(PDEControlData* control, const _cstRecord* rule, ZTSession* session);
void vValueChangeWithStringAndIncludeInThisPDE(CTbl* controls, const _cstRecord* rule, ZTSession* session);

// Option entries of M_OPE_VRCHG: O_OPE_ERMSG alerts, O_OPE_GOUT greys out the rule's control and
// its related controls. 0, or -1 when an alert was shown.
int32_t vActOptionWithVRCHG(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                            int32_t keyCount, ZTSession* session);
// Option entries of M_OPE_DPICO: O_OPE_GOUT disables one item of the rule's control.
void vActOptionWithDPICOArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                 int32_t keyCount, ZTSession* session);
// Disables item Change.FeatureValue, or with a negative value the items whose keyword is
// Change.FeatureItem; a control left on a disabled item moves to the first enabled one.
void vActOptionWithDPICOdetailWithGrayoutArgument(CTbl* controls, PDEControlData* control, const _cstRecord* rule,
                                                  const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                                                  ZTSession* session);
void vDPICOdetailForPPDtypeArgument(CTbl* controls, PDEControlData* control, const _cstRecord* rule,
                                    const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, ZTSession* session);
// Option entries of M_OPE_HINT, for a pane whose group is Object.FeatureItem ("Main" when
// empty): O_OPE_HINT shows the hint, O_OPE_ERMSG alerts. 0, or -1 when an alert was shown.
int32_t vActOptionWithHINTArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                   int32_t keyCount, ZTSession* session, HelpControlInfo* help);
