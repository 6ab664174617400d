// ztpde snmp get [--root DIR] [--queue NAME] [--community C] OID: reads one MIB value from the
// printer of a print queue the way the device dialogs do, at the address the queue's device URI
// gives, with the administrator's read community (or the driver's default) unless one is given.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "device/printer_address.h"
#include "device/snmp.h"
#include "device/timeouts.h"
#include "host_open.h"

namespace ztpde {
namespace {

constexpr const char* kUsage = "usage: ztpde snmp get [--root DIR] [--queue NAME] [--community C] OID\n";

const char* statusText(int32_t status) {
  switch (status) {
    case kMibParamErr:
      return "no read community, an answer of another kind, or arguments that do not parse";
    case kMibTimeoutErr:
      return "no answer within the time-out and retries";
    case kMibNoAddressErr:
      return "no usable printer address, or a send or receive error";
    case kMibNoSessionErr:
      return "no print session";
    case kMibErrorStatusErr:
      return "the printer answered an error, or the OID does not parse";
    case kMibNoSuchNameErr:
      return "the printer has no such name";
    default:
      return "failed";
  }
}

// The octets as text; control bytes and bytes above ASCII as \xHH.
std::string printable(const char* bytes) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; ++p) {
    if (*p >= 0x20 && *p < 0x7f && *p != '\\') {
      out += static_cast<char>(*p);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", *p);
      out += esc;
    }
  }
  return out;
}

// One query with a community given on the command line: the printer address the system would
// use, the configured time-outs, the caller's community.
int32_t queryWithCommunity(ZTSession* session, int32_t kind, const std::string& oid, std::string community,
                           char* buffer) {
  cf::Ref<cf::String> address = CopyIPAddressLpdOrBonjour(session, GetConnectionType(session));
  if (!address || address->empty()) return kMibNoAddressErr;
  int64_t timeout = 0;
  int32_t retries = 0;
  if (GetSnmpTimeoutArgument(session, &timeout, &retries) == 0) {
    gSnmpTimeout.store(timeout);
    gSnmpRetries.store(retries);
  }
  std::string peer = address->utf8(), oidText = oid;
  char* argv[] = {const_cast<char*>("snmpget"), const_cast<char*>("-Os"), const_cast<char*>("-c"),
                  community.data(), const_cast<char*>("-v"), const_cast<char*>("1"), peer.data(), oidText.data()};
  return PdeSnmpGet(8, argv, buffer, kind, nullptr);
}

}  // namespace

int snmpCommand(const Args& in) {
  Args args = in;
  std::string error;
  std::string community = takeOption(args, "--community");
  bool communityGiven = std::find(in.begin(), in.end(), "--community") != in.end();
  auto panel = openHostPanel(args, error);
  if (!panel) {
    std::fprintf(stderr, "ztpde snmp: %s\n", error.c_str());
    return 1;
  }
  if (args.size() != 2 || args[0] != "get" || (communityGiven && community.empty())) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& oid = args[1];
  ZTSession* s = panel->session();
  (void)PDECoreOnInitialize(s);
  // The kind of the answer is not known beforehand: an answer of another kind reads as a
  // parameter error, and the next kind is asked.
  const struct {
    int32_t kind;
    const char* label;
  } kinds[] = {{kMibValueString, "STRING"}, {kMibValueInteger, "INTEGER"}, {kMibValueOID, "OID"}};
  int32_t status = kMibParamErr;
  char buffer[kMibValueBufferSize];
  for (const auto& k : kinds) {
    std::memset(buffer, 0, sizeof buffer);
    status = communityGiven ? queryWithCommunity(s, k.kind, oid, community, buffer)
                            : PDECoreGetMibValue(s, k.kind, oid.c_str(), buffer, nullptr);
    if (status == kMibNoErr) {
      std::string value;
      if (k.kind == kMibValueInteger) {
        int32_t v = 0;
        std::memcpy(&v, buffer, sizeof v);
        value = std::to_string(v);
      } else {
        value = printable(buffer);
      }
      std::printf("%s = %s: %s\n", oid.c_str(), k.label, value.c_str());
      break;
    }
    if (status != kMibParamErr) break;
  }
  if (status != kMibNoErr)
    std::fprintf(stderr, "ztpde snmp: %s: %s (%d)\n", oid.c_str(), statusText(status), status);
  PDECoreOnTerminate(s);
  MyPListReleaseRootTmpDictionary(s);
  return status == kMibNoErr ? 0 : 1;
}

}  // namespace ztpde
