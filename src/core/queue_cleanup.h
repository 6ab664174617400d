// Clean-up after print queues that were deleted: the user preference files and the model-tree
// entries that name a queue whose PPD is no longer in "/etc/cups/ppd" (under the file-system
// root). Only regular files directly inside the user's preferences folder are ever removed;
// links are never followed or removed.
#pragma once

#include <cstdint>

#include "cf/string.h"

struct ZTSession;

// The user preference files of a model begin with this text followed by its ticket key.
inline constexpr const char* kZTPreferenceFilePrefix = "jp.zt-ORBITA.printers.";

// 1; 0 only when the product name cannot be had as UTF-8. Nothing is removed when no queue
// exists at all.
int32_t CleanJobticketAndPlistArgument(const cf::String* productName, ZTSession* session);

// Removes from the user's preferences folder every regular file of the product (name begins
// with prefix + product and is more than five characters longer) whose queue name (between the
// next "." and the last ".") is not in the null-terminated queue list; a name without that part
// is left alone. A null list removes nothing.
void mCleanPreferenceFolder(const char* productName, const char* prefix, char** queueList);
// The queue names of the PPD files in "/etc/cups/ppd": a null-terminated list of strings the
// caller frees with mDeletePrintQueueList; null when there is none.
char** mCreatePrintQueueList();
// Frees each string and the list, and clears *list.
void mDeletePrintQueueList(char*** list);
