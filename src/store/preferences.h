// Preference files: one per user and one per administrator for each model (ticket key) and print
// queue, "jp.zt-ORBITA.printers.<ticket key>.<queue>.plist" in the user's preferences folder and
// in "/Library/Preferences" (under the file-system root). Files are read fresh on every request;
// a missing or unreadable file reads as empty. Every write replaces the file atomically and
// stamps it under "LastUpdated.<plug-in name>" with the seconds since 1904, so several dialog
// extensions can share one file.
//
// Before a successful model check the ticket key and queue name are null: there is no file then
// (reads are empty, writes fail).
#pragma once

#include <cstdint>
#include <string>

#include "cf/forward.h"
#include "cf/object.h"
#include "store/ticket.h"

// Seconds between 1904-01-01 and 1970-01-01, both 00:00 UTC.
inline constexpr int64_t kZTSecondsFrom1904To1970 = 2082844800;

// ---- paths (new strings)

// Null without a user preferences folder, ticket key or queue name.
cf::Ref<cf::String> CreateUserPListPathString(const cf::String* ticketKey, const cf::String* queueName);
// The fixed path as the system names it ("/Library/Preferences/..."); open it through
// sys::resolve. Null without a ticket key or queue name.
cf::Ref<cf::String> CreateAdminPListPathString(const cf::String* ticketKey, const cf::String* queueName);
// Flattens a store and writes it to the path as given (atomic replace); false for a null store.
bool WriteZTDictionaryToPlistFile(ZTDictionaryRef store, const cf::String* path);

// ---- reading (never null: an empty mutable dictionary or store when there is no file)

cf::Ref<cf::MutableDictionary> CreateUserPListDictionary(const cf::String* ticketKey, const cf::String* queueName);
cf::Ref<cf::MutableDictionary> CreateUserPListDictionaryArgument(ZTSession* session);
cf::Ref<cf::MutableDictionary> CreateAdminPListDictionary(const cf::String* ticketKey, const cf::String* queueName);
cf::Ref<cf::MutableDictionary> CreateAdminPListDictionaryArgument(ZTSession* session);
cf::Ref<pc::PrintSettings> CreateUserPlistZTDictionaryArgument(ZTSession* session);
cf::Ref<pc::PrintSettings> CreateAdminPlistZTDictionaryArgument(ZTSession* session);
cf::Ref<pc::PrintSettings> CreateAdminPlistZTDictionary(const cf::String* ticketKey, const cf::String* queueName);

// ---- writing with a time stamp (the stamp goes in even when the write then fails)

bool WriteUserPlistDictionaryArgument(ZTSession* session, cf::MutableDictionary* dictionary);
bool WriteUserPlistZTDictionaryArgument(ZTSession* session, ZTDictionaryRef store);
bool WriteAdminPlistDictionaryArgument(ZTSession* session, cf::MutableDictionary* dictionary);
// The stamp of this plug-in, or 0 when absent or not a number.
uint32_t GetTimeStampFromDictionary(ZTSession* session, const cf::Dictionary* dictionary);
uint32_t GetTimeStampFromUserPList(ZTSession* session);
void PDECoreSyncUserPListTimeStamp(ZTSession* session);
// "LastUpdated." followed by the session's plug-in name.
std::string ZTTimeStampKey(ZTSession* session);

// ---- administrator file

// Whether the administrator file can be opened for writing; leaves no file behind when it did
// not exist. Sets the process's file-creation mask to 002 (the file is shared by the group).
bool IsAdminPListWritable(const cf::String* ticketKey, const cf::String* queueName);

// Drops the cached convert dictionary (as ClearFromMemoryJobTicketConvertDictionary).
void MyPListReleaseConvertTmpDictionary(ZTSession* session);
