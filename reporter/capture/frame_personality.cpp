#include "reporter/capture/frame_personality.h"

#include <unwind.h>

#include <cstring>
#include <string_view>

#include "reporter/capture/dwarf_pointer_reader.h"
#include "reporter/capture/unwinder_lookup.h"

namespace zentralog {

namespace {

// The personality routine named by the common information entry at `cie`, or 0.
uintptr_t personalityOf(const uint8_t* cie) {
  uint32_t length;
  std::memcpy(&length, cie, sizeof length);
  // A 64-bit length would shift every field; such entries are not produced for x86-64
  // ELF code and are left unread.
  if (length == 0xffffffff) {
    return 0;
  }
  DwarfPointerReader reader{cie + 8};  // length, then the CIE id
  const uint8_t version = *reader.p++;
  const std::string_view augmentation(reinterpret_cast<const char*>(reader.p));
  reader.p += augmentation.size() + 1;
  if (!augmentation.starts_with('z')) {
    return 0;
  }
  reader.uleb();  // code alignment
  reader.sleb();  // data alignment
  if (version == 1) {
    ++reader.p;  // return address register
  } else {
    reader.uleb();
  }
  reader.uleb();  // augmentation data length
  for (char letter : augmentation.substr(1)) {
    switch (letter) {
      case 'P': {
        const uint8_t encoding = *reader.p++;
        const uintptr_t personality = reader.encoded(encoding);
        return reader.ok ? personality : 0;
      }
      case 'L':
      case 'R':
        ++reader.p;  // encoding byte
        break;
      case 'S':
      case 'B':
        break;
      default:
        return 0;
    }
  }
  return 0;
}

}  // namespace

bool usesCxxPersonality(uintptr_t ip) {
  dwarf_eh_bases bases;
  const auto* fde =
      static_cast<const uint8_t*>(_Unwind_Find_FDE(reinterpret_cast<void*>(ip), &bases));
  if (fde == nullptr) {
    return false;
  }
  // The second word of a frame description is the distance back to its CIE, counted
  // from that word.
  uint32_t cieDistance;
  std::memcpy(&cieDistance, fde + 4, sizeof cieDistance);
  const uint8_t* cie = fde + 4 - cieDistance;
  return personalityOf(cie) == reinterpret_cast<uintptr_t>(&__gxx_personality_v0);
}

}  // namespace zentralog
