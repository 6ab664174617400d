/*
 * Sends Wake-on-LAN packets, reads a printer's wake setting and MAC address over SNMP, and checks
 * and reformats MAC text. For the SNMP queries a Create function first reads a record from the
 * customisation file; the query then takes that record and asks the printer through
 * PDECoreGetMibValue(). MAC text is split by splitColons() throughout, but VerifyMacAddress()
 * demands exact pairs, while sending and editing read loose parts through hexValue() and report no
 * error.
 */
#include "device/wake.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/core_strings.h"
#include "cf/array.h"
#include "core/core_context.h"
#include "device/snmp.h"
#include "diag/cf_helpers.h"
#include "net/sockets.h"
#include "store/preferences.h"
#include "store/print_settings.h"

namespace {

// Yields one part more than there are colons and keeps empty ones: "a::b" gives "a", "" and "b".
std::vector<std::string> splitColons(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    // For the last part colon is npos, and substr() cuts the huge length to the rest of the text.
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) return parts;
    start = colon + 1;
  }
}

// A hexadecimal number as the C library reads one; 0 when the part does not start with one.
uint32_t hexValue(const std::string& part) {
  char* end = nullptr;
  unsigned long v = std::strtoul(part.c_str(), &end, 16);
  return end == part.c_str() ? 0 : static_cast<uint32_t>(v);
}

cf::Dictionary* subDictionary(const cf::Dictionary* d, const char* key) {
  return d ? d->getAs<cf::Dictionary>(key) : nullptr;
}

// "PrinterInfo"/"MIB"/key, kept alive by holder.
cf::Dictionary* mibEntry(ZTSession* session, const char* key, cf::Ref<cf::Dictionary>& holder) {
  // The returned entry is borrowed from holder, which must stay in scope while it is used.
  holder = MyPListCreateCustomInfoDictionary(nullptr, cf::str("PrinterInfo").get(), session);
  return subDictionary(subDictionary(holder.get(), "MIB"), key);
}

}  // namespace

int32_t SendMagicPacket(const cf::String* address, const cf::String* macAddress, const cf::String* password) {
  const std::string destination = address ? address->utf8() : kMagicPacketBroadcastAddress;
  uint32_t target = 0;
  if (destination.size() > 254 || !net::parseIPv4(destination, &target)) return -50;

  uint8_t mac[6] = {};
  if (macAddress) {
    std::vector<std::string> parts = splitColons(macAddress->utf8());
    // Without exactly six parts mac stays zero. The cast keeps the low byte, so "1ff" becomes
    // 0xff; a part over 9 characters counts as 0.
    if (parts.size() == 6)
      for (size_t i = 0; i < 6; ++i) mac[i] = parts[i].size() <= 9 ? static_cast<uint8_t>(hexValue(parts[i])) : 0;
  }
  uint8_t packet[kMagicPacketSize] = {};
  std::memset(packet, 0xFF, 6);
  // The last copy starts at 6 + 15 * 6 = 96 and ends at 101, so the password field begins at 102.
  for (size_t i = 0; i < 16; ++i) std::memcpy(packet + 6 + i * 6, mac, 6);
  if (password) {
    const int64_t n = password->length();
    // A longer password is left out, not shortened; a shorter one leaves zeros behind it, so 4
    // ASCII characters fill bytes 102 to 105.
    if (n >= 1 && n <= 6) std::memcpy(packet + 102, password->c_str(), std::min<size_t>(n, password->utf8().size()));
  }

  auto socket = net::UdpSocket::open();
  if (!socket) return -1;
  // Needed because target may be the broadcast address, to which the system refuses to send
  // without this permission.
  if (int status = socket->setBroadcast(); status != 0) return status;
  (void)socket->sendTo(target, kMagicPacketPort, packet, sizeof packet);
  return 0;
}

int32_t PDECoreSendMagicPacket(ZTSession* session) {
  if (!IstWakeOnLanEnable(session)) return 0;
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
  auto* mac = admin ? admin->getAs<cf::String>("DestMacAddr") : nullptr;
  return mac ? SendMagicPacket(nullptr, mac, nullptr) : 0;
}

// ---- the printer's setting and address

_stMibOidDeviceOption* CreateSnmpWolSettingStructArgument(ZTSession* session) {
  cf::Ref<cf::Dictionary> holder;
  cf::Dictionary* entry = mibEntry(session, "WoLSetting", holder);
  if (!entry) return nullptr;
  auto* record = new (std::nothrow) _stMibOidDeviceOption{};
  if (!record) return nullptr;
  std::strcpy(record->keyword, "WoLSetting");
  MibOidDeviceOptionRead(record, entry, false);
  return record;
}

void ClearSnmpWolSettingStructArgument(_stMibOidDeviceOption* record) { delete record; }

cf::Ref<cf::String> WakeOnLanSettingCreateValueByMibArgument(ZTSession* session, const _stMibOidDeviceOption* record) {
  if (!record || !record->enable) return nullptr;
  // The stated number of entries is capped by the vector's size to keep the indexing below in
  // bounds.
  const int32_t count = std::min<int32_t>(record->oids.iNumOfEntry, static_cast<int32_t>(record->oids.pstOid.size()));
  std::vector<MibAnswer> answers(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const _stMibOidLeaf& leaf = record->oids.pstOid[static_cast<size_t>(i)];
    const int32_t kind = leaf.valueType == kMibValueString || leaf.valueType == kMibValueOID ? leaf.valueType
                                                                                            : kMibValueInteger;
    // Cleared per leaf, so a short answer is not followed by remains of the previous one.
    unsigned char buffer[kMibValueBufferSize] = {};
    int32_t status = PDECoreGetMibValue(session, kind, leaf.oid, buffer, nullptr);
    MibAnswer& a = answers[static_cast<size_t>(i)];
    // An object unknown to the printer counts as an answer and the loop goes on; another failure
    // drops the whole result.
    if (status == kMibNoSuchNameErr) {
      a.present = true;  // stored as 0
      continue;
    }
    if (status != kMibNoErr) return nullptr;
    a.present = true;
    // The buffer is stored both as integer and as text; text must hold at least
    // kMibValueBufferSize bytes.
    std::memcpy(&a.intValue, buffer, sizeof a.intValue);
    std::memcpy(a.text, buffer, sizeof buffer);
  }
  const _stMibOidOptionItem* item = MibOptionFirstHolding(*record, answers.data(), count);
  return item ? cf::String::create(item->name) : nullptr;
}

int32_t GetWakeOnLanSettingByMIB(ZTSession* session, const _stMibOidDeviceOption* record) {
  cf::Ref<cf::String> value = WakeOnLanSettingCreateValueByMibArgument(session, record);
  if (!value) return -1;
  if (value->compareCaseInsensitive(*cf::str("true")) == 0) return 1;
  if (value->compareCaseInsensitive(*cf::str("false")) == 0) return 0;
  return -1;
}

SnmpNoneConditionStruct* CreateSnmpMacAddressStructArgument(ZTSession* session) {
  cf::Ref<cf::Dictionary> holder;
  cf::Dictionary* entry = mibEntry(session, "MacAddress", holder);
  // The record survives the release of holder because its OIDs are a deep copy.
  return entry ? CreateSnmpNoneConditionStructArgument(entry) : nullptr;
}

void ClearSnmpMacAddressStructArgument(SnmpNoneConditionStruct* record) { ClearSnmpNoneConditionStructArgument(record); }

cf::Ref<cf::String> CreateMacAddressByMIB(ZTSession* session, const SnmpNoneConditionStruct* record) {
  if (!record || !record->oids) return nullptr;
  unsigned char buffer[kMibValueBufferSize] = {};
  for (int64_t i = 0; i < record->oids->count(); ++i) {
    auto* oid = cf::dyn<cf::String>(record->oids->at(i));
    // An unusable OID ends the search, whereas one the printer fails to answer moves on to the
    // next.
    if (!oid || oid->empty() || oid->utf8().size() > 127) return nullptr;
    // The answer is raw bytes, not text: 00 1b 2c 3d 4e 5f becomes "00:1b:2c:3d:4e:5f".
    if (PDECoreGetMibValue(session, kMibValueString, oid->c_str(), buffer, nullptr) == kMibNoErr)
      return cf::String::createFormat("%02x:%02x:%02x:%02x:%02x:%02x", buffer[0], buffer[1], buffer[2], buffer[3],
                                      buffer[4], buffer[5]);
  }
  return nullptr;
}

// ---- typed MAC addresses

int32_t VerifyMacAddress(const cf::String* text, cf::Ref<cf::String>* alertText, ZTSession* session) {
  const char* alert = nullptr;
  if (CFStringIsEmpty(text)) {
    alert = "MacAddressNoInputAlert";
  } else {
    std::vector<std::string> parts = splitColons(text->utf8());
    bool valid = parts.size() == 6;
    for (const std::string& p : parts) {
      if (!valid) break;
      // "0:1:2:3:4:5" fails although it has six parts. The casts are needed because isxdigit() is
      // undefined for negative char values.
      valid = p.size() == 2 && std::isxdigit(static_cast<unsigned char>(p[0])) &&
              std::isxdigit(static_cast<unsigned char>(p[1]));
    }
    if (valid) return 1;
    alert = "MacAddressInvalidAlert";
  }
  if (alertText) *alertText = ZTCopyCoreString(session, alert);
  return 0;
}

cf::Ref<cf::String> CreateEditedMacAddressStr(const cf::String* text) {
  if (CFStringIsEmpty(text)) return nullptr;
  std::vector<std::string> parts = splitColons(text->utf8());
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    char hex[16];
    // The width is a minimum: "A" becomes "0a", but "1FF" becomes "1ff". The number of parts is
    // not checked, so "1:B" gives "01:0b".
    std::snprintf(hex, sizeof hex, "%02x", hexValue(parts[i]));
    if (i) out += ":";
    out += hex;
  }
  return cf::String::create(out);
}
