// Writers that put a PPD option's choice into the job ticket and mark the same choice in the
// host's PPD record, so that the PPD's constraints and the host's other panes see what the ticket
// says. A choice past the PPD's own ("no PPD choice applies") is written as "__NonePPDValue__"
// and marked as "__Custom_Profile__".
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "ppd/ppd_option.h"

// Sets the ticket entry and marks the choice unless it is marked already. Does nothing at all
// without the host's PPD. Keys and values that are not ASCII of at most 254 characters are
// written but not marked. Always 0.
int32_t PDECustomSetJobTicketPPDDict(ZTSession* session, const cf::String* key, const cf::String* value);
// Writes the choice at the index (or "__NonePPDValue__" for an index past the choices); a
// negative index writes nothing. Without the PPD only the marking is skipped.
void UpdateTicketWithPPDOption(ZTSession* session, PPDUIOption* option, int32_t index);
// Writes the choice at the index under the key and marks it, from the option's record or, when
// that is null, a temporary one for the key. An index outside the choices writes nothing.
void PDECustomSetJobTicketWithOption(ZTSession* session, const cf::String* key, PPDUIOption* option, int32_t index);
// Names every installed option in the ticket (group "InstallableOptions": marked or default).
void SavePPDInstallableOptionToTicket(ZTSession* session, ppd_file_t* ppd);
// The display name of the choice the ticket holds for the key ("MediaType-<tray>" keys too).
cf::Ref<cf::String> CoreJobTicketGetPpdAliasArgument(const cf::String* key, ZTSession* session);
