#include "device/snmp.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <sys/select.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "cf/number.h"
#include "core/core_context.h"
#include "core/feature_probes.h"
#include "device/detail.h"
#include "device/printer_address.h"
#include "device/timeouts.h"
#include "diag/cf_helpers.h"
#include "printcore/cups_ppd.h"
#include "secret/admin_secrets.h"
#include "store/print_settings.h"
#include "sys/system.h"

std::atomic<int64_t> gSnmpTimeout{kSnmpTimeoutDefaultMicroseconds};
std::atomic<int32_t> gSnmpRetries{kSnmpRetriesDefault};

namespace {

// The SNMP library and the cryptography libraries it pulls in are loaded on the first query,
// not at start-up: a dialog or preview that never asks the printer does not pay for them.
#define ZT_SNMP_FUNCTIONS(X)                                                                    \
  X(netsnmp_ds_toggle_boolean) X(netsnmp_ds_get_boolean) X(snmp_parse_args) X(snmp_sess_open)    \
  X(snmp_sess_close) X(snmp_sess_session) X(snmp_sess_async_send) X(snmp_sess_select_info)       \
  X(snmp_sess_read) X(snmp_sess_timeout) X(snmp_sess_perror) X(snmp_perror) X(snmp_pdu_create)   \
  X(snmp_clone_pdu) X(snmp_fix_pdu) X(snmp_free_pdu) X(snmp_parse_oid) X(snmp_add_null_var)

struct SnmpLibrary {
#define ZT_SNMP_POINTER(name) decltype(&::name) name = nullptr;
  ZT_SNMP_FUNCTIONS(ZT_SNMP_POINTER)
#undef ZT_SNMP_POINTER
};

std::string& snmpLibraryName() {
  static std::string name = ZT_NETSNMP_SONAME;
  return name;
}

// The library's functions, or null (logged once) when it cannot be loaded or lacks one.
const SnmpLibrary* loadSnmpLibrary() {
  static const SnmpLibrary* loaded = []() -> const SnmpLibrary* {
    static SnmpLibrary lib;
#define ZT_SNMP_ENTRY(fn) sys::libraryFunction(#fn, lib.fn),
    bool ok = sys::loadLibrary("SNMP", snmpLibraryName(), {ZT_SNMP_FUNCTIONS(ZT_SNMP_ENTRY)}, "printer queries fail");
#undef ZT_SNMP_ENTRY
    return ok ? &lib : nullptr;
  }();
  return loaded;
}

// Only reached once loadSnmpLibrary() has answered the table.
const SnmpLibrary& snmp() { return *loadSnmpLibrary(); }

// The library is built without its own locking: every call into it holds this lock, which is
// let go while a query waits for its socket.
std::mutex gSnmpLock;

// The longest a wait sleeps before it reads the cancel flag again: a cancelled dialog closes
// well within a glance.
constexpr long kCancelPollMicroseconds = 10000;

constexpr int kMaxAddressChars = 254;
constexpr size_t kMaxCommunityBytes = 511;

void optProc(int, char* const*, int opt) {
  if (opt != 'C') return;
  for (const char* p = optarg; p && *p; ++p)
    if (*p == 'f') snmp().netsnmp_ds_toggle_boolean(NETSNMP_DS_APPLICATION_ID, 0);
}

// What the library's callback writes into for the request in flight.
struct Exchange {
  bool done = false;
  int status = STAT_ERROR;
  netsnmp_pdu* response = nullptr;
};

int onResponse(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
  auto* x = static_cast<Exchange*>(magic);
  switch (operation) {
    case NETSNMP_CALLBACK_OP_RESEND:
      // A retry is under way: the request is still waiting for its answer.
      return 1;
    case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
      if (!x->done) {
        x->status = STAT_SUCCESS;
        x->response = snmp().snmp_clone_pdu(pdu);
      }
      break;
    case NETSNMP_CALLBACK_OP_TIMED_OUT:
      if (!x->done) x->status = STAT_TIMEOUT;
      break;
    default:
      if (!x->done) x->status = STAT_ERROR;
      break;
  }
  x->done = true;
  return 1;
}

// One SNMP session and the exchange record of its request. A request may still be in flight
// when a wait ends early (a cancel, an error); closing the session hands it back through the
// callback, so the session is always closed while the record is still alive.
struct Query {
  void* sessp = nullptr;
  Exchange x;
  Query() = default;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query() {
    std::lock_guard<std::mutex> lock(gSnmpLock);
    if (sessp) snmp().snmp_sess_close(sessp);
    if (x.response) snmp().snmp_free_pdu(x.response);
  }
};

// Sends the request and waits for its answer, reading the cancel flag before every wait. The
// library's status: STAT_SUCCESS with *response (the caller's to free), STAT_TIMEOUT, or
// STAT_ERROR (also when cancelled). Takes the request.
int cancellableExchange(Query& q, netsnmp_pdu* request, netsnmp_pdu** response, MibCancelFlag* cancel) {
  Exchange& x = q.x;
  x = Exchange{};
  *response = nullptr;
  {
    std::lock_guard<std::mutex> lock(gSnmpLock);
    if (snmp().snmp_sess_async_send(q.sessp, request, onResponse, &x) == 0) {
      snmp().snmp_free_pdu(request);
      return STAT_ERROR;
    }
  }
  while (!x.done) {
    if (cancel && cancel->load() == 1) {
      std::lock_guard<std::mutex> lock(gSnmpLock);
      snmp().snmp_sess_session(q.sessp)->s_snmp_errno = SNMPERR_ABORT;
      return STAT_ERROR;
    }
    int maxfd = 0, block = 1;
    fd_set fds;
    FD_ZERO(&fds);
    timeval tv{};
    {
      std::lock_guard<std::mutex> lock(gSnmpLock);
      snmp().snmp_sess_select_info(q.sessp, &maxfd, &fds, &tv, &block);
    }
    if (block || tv.tv_sec > 0 || tv.tv_usec > kCancelPollMicroseconds) tv = {0, kCancelPollMicroseconds};
    int ready = ::select(maxfd, &fds, nullptr, nullptr, &tv);
    std::lock_guard<std::mutex> lock(gSnmpLock);
    if (ready > 0) {
      snmp().snmp_sess_read(q.sessp, &fds);
    } else if (ready == 0) {
      // Retransmits or ends the request only when its own time has come.
      snmp().snmp_sess_timeout(q.sessp);
    } else if (errno != EINTR) {
      snmp().snmp_sess_session(q.sessp)->s_snmp_errno = SNMPERR_GENERR;
      return STAT_ERROR;
    }
  }
  *response = x.response;
  x.response = nullptr;
  return x.status;
}

// Stores the answer's first variable into the caller's buffer.
int32_t storeValue(const netsnmp_variable_list* var, void* result, int32_t kind) {
  if (!var || var->type != kind) return kMibParamErr;
  auto* out = static_cast<char*>(result);
  switch (kind) {
    case kMibValueInteger: {
      int32_t v = var->val.integer ? static_cast<int32_t>(*var->val.integer) : 0;
      std::memcpy(out, &v, sizeof v);
      return kMibNoErr;
    }
    case kMibValueString: {
      // The buffer keeps its last byte as the terminator.
      size_t n = std::min(var->val_len, kMibValueBufferSize - 1);
      if (n && var->val.string) std::memcpy(out, var->val.string, n);
      return kMibNoErr;
    }
    case kMibValueOID: {
      size_t used = strnlen(out, kMibValueBufferSize - 1);
      size_t count = var->val_len / sizeof(oid);
      for (size_t i = 0; i < count; ++i) {
        char part[24];
        int len = std::snprintf(part, sizeof part, i + 1 < count ? "%lu." : "%lu",
                                static_cast<unsigned long>(var->val.objid[i]));
        if (len <= 0 || used + static_cast<size_t>(len) > kMibValueBufferSize - 1) break;
        std::memcpy(out + used, part, static_cast<size_t>(len));
        used += static_cast<size_t>(len);
      }
      out[used] = '\0';
      return kMibNoErr;
    }
    default:
      return kMibParamErr;
  }
}

// ASCII text of at most maxChars characters, or none.
bool toCString(const cf::String* s, size_t maxChars, std::string& out) {
  if (!s || s->utf8().size() > maxChars) return false;
  for (unsigned char c : s->utf8())
    if (c >= 0x80 || c == 0) return false;
  out = s->utf8();
  return true;
}

void loadTimeouts(ZTSession* session) {
  int64_t timeout = kSnmpTimeoutDefaultMicroseconds;
  int32_t retries = kSnmpRetriesDefault;
  if (GetSnmpTimeoutArgument(session, &timeout, &retries) == 0) {
    gSnmpTimeout.store(timeout);
    gSnmpRetries.store(retries);
  }
}

// Runs the exchange at the address text with the community the administrator stored, or the
// default one.
int32_t queryAt(ZTSession* session, int32_t kind, const char* oid, void* result, const std::string& address,
                MibCancelFlag* cancel) {
  std::string community;
  cf::Ref<cf::String> stored = MyCopyCommunityKeyArgument(session);
  if (!stored || stored->empty() || stored->utf8().size() > kMaxCommunityBytes) stored = nullptr;
  if (!stored) stored = CopyDefaultReadCommunityArgument(session);
  if (!stored || stored->empty()) return kMibParamErr;
  community = stored->utf8();
  // The address comes from the queue's device URI: only a host name or address reaches the
  // parser, and after the end of the options, so it can never be read as one.
  if (!zt::device::isPeerAddress(address)) return kMibNoAddressErr;
  std::string oidText = oid;
  std::string peer = address;
  char* argv[] = {const_cast<char*>("snmpget"), const_cast<char*>("-Os"), const_cast<char*>("-c"),
                  community.data(),            const_cast<char*>("-v"),  const_cast<char*>("1"),
                  const_cast<char*>("--"),     peer.data(),              oidText.data()};
  return PdeSnmpGet(static_cast<int>(std::size(argv)), argv, result, kind, cancel);
}

}  // namespace

int32_t PdeSnmpGet(int argc, char** argv, void* result, int32_t kind, MibCancelFlag* cancel) {
  if (argc < 1 || !argv || !result) return kMibParamErr;
  // As when the session does not open.
  if (!loadSnmpLibrary()) return kMibTimeoutErr;
  netsnmp_session session;
  Query q;
  int first = 0;
  {
    std::lock_guard<std::mutex> lock(gSnmpLock);
    std::memset(&session, 0, sizeof session);
    int parsed = snmp().snmp_parse_args(argc, argv, &session, "C:", optProc);
    // The parser hands over its copy of the community; the opened session keeps its own.
    struct FreeCommunity {
      netsnmp_session& s;
      ~FreeCommunity() {
        free(s.community);
        s.community = nullptr;
      }
    } freeCommunity{session};
    if (parsed == NETSNMP_PARSE_ARGS_SUCCESS_EXIT) return kMibNoErr;
    if (parsed < 0 || parsed >= argc) return kMibParamErr;
    first = parsed;
    // Sessions opened with the library's defaults take the process-wide values.
    if (session.timeout == SNMP_DEFAULT_TIMEOUT) session.timeout = static_cast<long>(gSnmpTimeout.load());
    if (session.retries == SNMP_DEFAULT_RETRIES) session.retries = gSnmpRetries.load();
    q.sessp = snmp().snmp_sess_open(&session);
    if (!q.sessp) {
      snmp().snmp_sess_perror("snmpget", &session);
      return kMibTimeoutErr;
    }
  }

  netsnmp_pdu* request;
  {
    std::lock_guard<std::mutex> lock(gSnmpLock);
    request = snmp().snmp_pdu_create(SNMP_MSG_GET);
    int failures = 0;
    for (int i = first; i < argc; ++i) {
      oid name[MAX_OID_LEN];
      size_t length = MAX_OID_LEN;
      if (!snmp().snmp_parse_oid(argv[i], name, &length)) {
        snmp().snmp_perror(argv[i]);
        ++failures;
      } else {
        snmp().snmp_add_null_var(request, name, length);
      }
    }
    if (failures) {
      snmp().snmp_free_pdu(request);
      return kMibErrorStatusErr;
    }
  }

  int32_t status = kMibNoErr;
  for (;;) {
    netsnmp_pdu* response = nullptr;
    int libStatus = cancellableExchange(q, request, &response, cancel);
    if (libStatus == STAT_SUCCESS && response) {
      if (response->errstat == SNMP_ERR_NOERROR) {
        status = storeValue(response->variables, result, kind);
        std::lock_guard<std::mutex> lock(gSnmpLock);
        snmp().snmp_free_pdu(response);
        break;
      }
      status = response->errstat == SNMP_ERR_NOSUCHNAME ? kMibNoSuchNameErr : kMibErrorStatusErr;
      std::lock_guard<std::mutex> lock(gSnmpLock);
      request = snmp().netsnmp_ds_get_boolean(NETSNMP_DS_APPLICATION_ID, 0) ? nullptr : snmp().snmp_fix_pdu(response, SNMP_MSG_GET);
      snmp().snmp_free_pdu(response);
      if (!request) break;
      continue;
    }
    if (response) {
      std::lock_guard<std::mutex> lock(gSnmpLock);
      snmp().snmp_free_pdu(response);
    }
    if (libStatus == STAT_TIMEOUT) {
      status = kMibTimeoutErr;
    } else {
      std::lock_guard<std::mutex> lock(gSnmpLock);
      snmp().snmp_sess_perror("snmpget", snmp().snmp_sess_session(q.sessp));
      status = kMibNoAddressErr;
    }
    break;
  }
  return status;
}

namespace zt::device::detail {
void setSnmpLibraryName(const std::string& soname) { snmpLibraryName() = soname; }
}  // namespace zt::device::detail

int32_t GetMibValueIPv4(ZTSession* session, int32_t kind, const char* oid, void* result, const cf::String* address,
                        MibCancelFlag* cancel) {
  loadTimeouts(session);
  if (!oid || !result) return kMibParamErr;
  if (!ZTGetPMPrintSession(session)) return kMibNoSessionErr;
  std::string peer;
  if (!toCString(address, kMaxAddressChars, peer) || peer.empty()) return kMibNoAddressErr;
  return queryAt(session, kind, oid, result, peer, cancel);
}

int32_t GetMibValueGeneral(ZTSession* session, int32_t kind, const char* oid, void* result, MibCancelFlag* cancel) {
  loadTimeouts(session);
  if (!oid || !result) return kMibParamErr;
  if (!ZTGetPMPrintSession(session)) return kMibNoSessionErr;
  cf::Ref<cf::URL> uri = zt::device::copyDeviceURI(session);
  if (!uri) return kMibNoAddressErr;
  std::string location;
  switch (iGetProtocolByUrl(cf::str(uri->string()).get())) {
    case kConnectionLPD:
      if (!toCString(cf::str(zt::device::netLocation(*uri)).get(), kMaxAddressChars, location)) return kMibNoAddressErr;
      break;
    case kConnectionDNSSD: {
      auto resolved = zt::device::resolveServiceName(session, uri->host(), false);
      if (!resolved) return kMibNoAddressErr;
      location = *resolved;
      break;
    }
    default:
      return kMibNoAddressErr;
  }
  // At most 255 characters; a ":" that ends the text ends the copy.
  std::string peer;
  for (size_t i = 0; i < location.size() && peer.size() < 255; ++i) {
    if (location[i] == ':' && i + 1 == location.size()) break;
    peer += location[i];
  }
  if (peer.empty()) return kMibNoAddressErr;
  return queryAt(session, kind, oid, result, peer, cancel);
}

int32_t PDECoreGetMibValue(ZTSession* session, int32_t kind, const char* oid, void* result, MibCancelFlag* cancel) {
  PDECoreContext* ctx = PDECoreGetContextArgument(session);
  if (!ctx) return kMibParamErr;
  auto forgetOnFailure = [ctx](int32_t status) {
    if (status == kMibTimeoutErr || status == kMibNoAddressErr) {
      PDECoreSetConnectionType(ctx, kConnectionUnknown);
      PDECoreSetIPAddress(ctx, nullptr);
    }
    return status;
  };
  if (PDECoreGetConnectionType(ctx) != kConnectionUnknown) {
    if (cf::Ref<cf::String> cached = PDECoreCopyIPAddress(ctx))
      return forgetOnFailure(GetMibValueIPv4(session, kind, oid, result, cached.get(), cancel));
  }
  int32_t type = GetConnectionType(session);
  PDECoreSetConnectionType(ctx, type);
  cf::Ref<cf::String> address = CopyIPAddressLpdOrBonjour(session, type);
  if (address) PDECoreSetIPAddress(ctx, address.get());
  int32_t status = address ? GetMibValueIPv4(session, kind, oid, result, address.get(), cancel)
                           : GetMibValueGeneral(session, kind, oid, result, cancel);
  return forgetOnFailure(status);
}

int32_t PDECoreCheckPrinterModelByMib(ZTSession* session, MibCancelFlag* cancel) {
  PDECoreContext* ctx = PDECoreGetContextArgument(session);
  if (!ctx) return 0;
  if (ctx->mibModelCheckFlag == -1) {
    int32_t flag = 0;
    if (PDECoreGetPPDProductNameArgument(session)) {
      cf::Ref<cf::Dictionary> info = MyPListCreateCustomInfoDictionary(nullptr, cf::str("PrinterInfo").get(), session);
      auto* check = info ? info->getAs<cf::Boolean>("ModelCheck") : nullptr;
      flag = check && check->value() ? 1 : 0;
    }
    ctx->mibModelCheckFlag = flag;
  }
  if (ctx->mibModelCheckFlag != 1) return 1;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return 1;
  std::string model = ppd->modelname;
  FreePPDReference(ppd);
  char answer[kMibValueBufferSize] = {};
  if (PDECoreGetMibValue(session, kMibValueString, "1.3.6.1.2.1.25.3.2.1.3.1", answer, cancel) != kMibNoErr) return 0;
  return model == answer ? 1 : 0;
}

cf::Ref<cf::String> CopyDefaultReadCommunityArgument(ZTSession* session) {
  cf::Ref<cf::Dictionary> fromFile;
  const cf::Dictionary* settings = PDECoreGetDriverSettings(session);
  if (!settings) {
    fromFile = PDECoreCopyDriverSettingsFromFile();
    settings = fromFile.get();
  }
  auto* snmp = settings ? settings->getAs<cf::Dictionary>("SNMP") : nullptr;
  auto* community = snmp ? snmp->getAs<cf::String>("DefaultCommunity") : nullptr;
  return community && !community->empty() ? cf::String::create(community->utf8()) : nullptr;
}
