// A control's value in the convention of its kind, and hiding. Choice controls ('popb', 'rgrp',
// 'datb') read as an index: from 0 with zeroBased set, else from 1 (0 then meaning "none").
#pragma once

#include <cstdint>

struct PDEControlData;

// -1 for no record, for kinds without a value, and for a pop-up without PPD info.
int32_t PDEControlDataGetIntValue(const PDEControlData* record, bool zeroBased);
// 'datb' hides the scroll view around its table, 'grpb' its title label with the box.
void PDEControlDataSetHidden(PDEControlData* record, bool hidden);
