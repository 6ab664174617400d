// Reading one MIB value from the printer of the current print queue: an SNMP version 1 GET of
// one variable, at the printer's cached address or one derived from the queue's device URI.
//
// Every query opens and closes its own SNMP session, with the time-out and retries of the
// customisation file. Queries are synchronous; a worker thread may run them and the caller may
// cancel the wait through a flag (0 running, 1 cancel requested, 2 finished), which the wait
// reads before every wait for the socket.
#pragma once

#include <atomic>
#include <cstdint>

#include "cf/string.h"

struct ZTSession;

// Expected ASN.1 type of the answer, and what the caller's 256-byte buffer (cleared to zeros)
// receives.
enum : int32_t {
  kMibValueInteger = 2,  // a signed 32-bit integer in host order, in the first 4 bytes
  kMibValueString = 4,   // the octets, at most 255 of them, so the buffer stays terminated
  kMibValueOID = 6,      // dotted decimal text appended to what the buffer holds
};
inline constexpr size_t kMibValueBufferSize = 256;

// Status codes of the queries.
enum : int32_t {
  kMibNoErr = 0,
  // A required argument is missing, the answer's type differs from the kind, or the argument
  // vector did not parse.
  kMibParamErr = -50,
  // No answer within the time-out and retries, or the SNMP session did not open (also when the
  // SNMP library cannot be loaded).
  kMibTimeoutErr = -9780,
  // No usable address, a send or receive error of the library, or a cancelled wait.
  kMibNoAddressErr = -30870,
  // The panel has no print session.
  kMibNoSessionErr = -30879,
  // The printer answered an error other than noSuchName, or an OID text did not parse.
  kMibErrorStatusErr = -30887,
  // The printer answered noSuchName.
  kMibNoSuchNameErr = -30896,
};

using MibCancelFlag = std::atomic<int32_t>;
enum : int32_t {
  kMibCancelRunning = 0,
  kMibCancelRequested = 1,
  kMibCancelFinished = 2,
};
// Changes of the flag that wake every wait on it at once.
// Running becomes cancel requested; any other state stays.
void MibCancelRequest(MibCancelFlag& flag);
// The worker has finished.
void MibCancelFinish(MibCancelFlag& flag);
// Returns once the flag reads finished.
void MibCancelWaitFinished(MibCancelFlag& flag);
// Sleeps for the time, or until a cancel is requested on the flag (none never cancels); true
// when the cancel ended it.
bool MibCancelSleep(MibCancelFlag* flag, int64_t milliseconds);

// The process-wide time-out (microseconds) and retries every SNMP session opened with the
// library's defaults uses; rewritten from the customisation file before every query.
extern std::atomic<int64_t> gSnmpTimeout;
extern std::atomic<int32_t> gSnmpRetries;

// The single entry point: reads the OID at the printer's address, finding and caching the
// address first when needed; a time-out or an unreachable address clears the cache.
[[nodiscard]] int32_t PDECoreGetMibValue(ZTSession* session, int32_t kind, const char* oid, void* result,
                                         MibCancelFlag* cancel);
// The query at a known address.
[[nodiscard]] int32_t GetMibValueIPv4(ZTSession* session, int32_t kind, const char* oid, void* result,
                                      const cf::String* address, MibCancelFlag* cancel);
// The query at an address derived now from the device URI.
[[nodiscard]] int32_t GetMibValueGeneral(ZTSession* session, int32_t kind, const char* oid, void* result,
                                         MibCancelFlag* cancel);
// The exchange itself, from an snmpget-style argument vector (the last entries are the OIDs).
[[nodiscard]] int32_t PdeSnmpGet(int argc, char** argv, void* result, int32_t kind, MibCancelFlag* cancel);

// 1 when the printer reports the PPD's model name (hrDeviceDescr.1), or the check is switched
// off ("PrinterInfo"/"ModelCheck"); else 0.
int32_t PDECoreCheckPrinterModelByMib(ZTSession* session, MibCancelFlag* cancel);

// The read community used when the administrator stored none (the driver settings' "SNMP" /
// "DefaultCommunity"); null when the settings name none, and then no query is sent.
cf::Ref<cf::String> CopyDefaultReadCommunityArgument(ZTSession* session);
