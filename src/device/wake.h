// Waking a printer by Wake-on-LAN, and the MAC address it is woken by: the magic packet, the
// printer's own Wake-on-LAN setting and MAC address read over SNMP, and typed MAC addresses.
#pragma once

#include <cstdint>
#include <memory>

#include "cf/string.h"
#include "device/mib_option.h"
#include "device/timeouts.h"
#include "device/wake_on_lan.h"

struct ZTSession;

// The magic packet: 6 x 0xFF, 16 x the MAC address, a 6-byte password; to UDP port 2304.
inline constexpr size_t kMagicPacketSize = 108;
inline constexpr uint16_t kMagicPacketPort = 2304;
inline constexpr const char* kMagicPacketBroadcastAddress = "255.255.255.255";

// Sends one magic packet to the dotted IPv4 address (the broadcast address when null) for the
// MAC text ("xx:xx:xx:xx:xx:xx"; any other text sends the all-zero address) with the password
// (used when 1 to 6 characters long). 0 when the datagram was handed to the socket (a failed
// send is not detected); -1 without a socket; the system's status when broadcast permission is
// refused; -50 when the address is not a dotted IPv4 address.
int32_t SendMagicPacket(const cf::String* address, const cf::String* macAddress, const cf::String* password);
// With Wake-on-LAN on and a MAC address stored in the administrator preferences, one magic
// packet to the broadcast address; otherwise 0 without sending.
int32_t PDECoreSendMagicPacket(ZTSession* session);

// ---- the printer's own setting ("PrinterInfo"/"MIB"/"WoLSetting") and MAC address

// A new record, or null when the entry is missing. The clear operation frees the record.
_stMibOidDeviceOption* CreateSnmpWolSettingStructArgument(ZTSession* session);
void ClearSnmpWolSettingStructArgument(_stMibOidDeviceOption* record);
// The name of the first item that holds for the printer's answers, or null.
cf::Ref<cf::String> WakeOnLanSettingCreateValueByMibArgument(ZTSession* session, const _stMibOidDeviceOption* record);
// 1 when the printer has Wake-on-LAN on ("true", any case), 0 when off ("false"), -1 when the
// record is missing or disabled, or the answers cannot be read or explained.
int32_t GetWakeOnLanSettingByMIB(ZTSession* session, const _stMibOidDeviceOption* record);

// "PrinterInfo"/"MIB"/"MacAddress"; null when missing.
SnmpNoneConditionStruct* CreateSnmpMacAddressStructArgument(ZTSession* session);
void ClearSnmpMacAddressStructArgument(SnmpNoneConditionStruct* record);
// The printer's MAC address from the first OID that answers ("%02x:...", lower case), or null.
cf::Ref<cf::String> CreateMacAddressByMIB(ZTSession* session, const SnmpNoneConditionStruct* record);

// ---- typed MAC addresses

// 1 for six ":"-separated pairs of hexadecimal digits; else 0, and when alertText is given it
// receives the localised "MacAddressNoInputAlert" (no text) or "MacAddressInvalidAlert".
int32_t VerifyMacAddress(const cf::String* text, cf::Ref<cf::String>* alertText, ZTSession* session);
// Every ":"-separated part rewritten as "%02x" of its hexadecimal value (0 when unreadable);
// null for a missing or empty text.
cf::Ref<cf::String> CreateEditedMacAddressStr(const cf::String* text);

namespace zt {
struct WolSettingDeleter {
  void operator()(_stMibOidDeviceOption* r) const { ClearSnmpWolSettingStructArgument(r); }
};
using WolSettingPtr = std::unique_ptr<_stMibOidDeviceOption, WolSettingDeleter>;
}  // namespace zt
