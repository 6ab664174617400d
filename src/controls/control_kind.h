// Control kinds: four-character codes, the letters read as a big-endian 32-bit number.
#pragma once

#include <cstdint>

// Taking an array of exactly five characters makes the compiler reject a literal that is not four
// letters plus its terminator. Each letter goes through unsigned char so that one above 0x7F is
// not sign-extended over its neighbours, and is widened before the shift. "popb" gives 0x706F7062.
constexpr uint32_t ZTFourCharCode(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// Being compile-time constants, these codes can serve as case labels, as in deriveDefaults. They
// are compared with the low 32 bits of a definition's kind.
inline constexpr uint32_t kCtlKindPopupButton = ZTFourCharCode("popb");
inline constexpr uint32_t kCtlKindRadioGroup = ZTFourCharCode("rgrp");
inline constexpr uint32_t kCtlKindDataBrowser = ZTFourCharCode("datb");
inline constexpr uint32_t kCtlKindCheckBox = ZTFourCharCode("cbox");
inline constexpr uint32_t kCtlKindEditText = ZTFourCharCode("etxt");
inline constexpr uint32_t kCtlKindUnicodeEditText = ZTFourCharCode("eutx");
inline constexpr uint32_t kCtlKindStaticText = ZTFourCharCode("stxt");
inline constexpr uint32_t kCtlKindGroupBox = ZTFourCharCode("grpb");
inline constexpr uint32_t kCtlKindSeparator = ZTFourCharCode("sepa");
inline constexpr uint32_t kCtlKindTabs = ZTFourCharCode("tabs");
inline constexpr uint32_t kCtlKindPushButton = ZTFourCharCode("push");
inline constexpr uint32_t kCtlKindIcon = ZTFourCharCode("icon");
inline constexpr uint32_t kCtlKindPicture = ZTFourCharCode("pict");
inline constexpr uint32_t kCtlKindUserPane = ZTFourCharCode("upan");

// Edit fields, plain or Unicode.
constexpr bool isEditKind(uint32_t kind) { return kind == kCtlKindEditText || kind == kCtlKindUnicodeEditText; }
