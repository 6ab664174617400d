// Wake-on-LAN settings of the administrator.
#pragma once

#include <cstdint>

struct ZTSession;

// 1 when the administrator preferences hold "WoLEnable" equal to "True" (any case), else 0.
int32_t IstWakeOnLanEnable(ZTSession* session);
