// Icons of PE images from arbitrary bytes: counting and extracting must stay
// inside the buffer and in bounded time, whatever the headers claim.
#include "platform/files/IconsBytes.h"
#include "platform/files/PeIcons.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TMemoryByteSource source(data, size);
  const int count = PeIconCount(source);
  // The first few icons, and one past the count.
  for (int i = 0; i < 4 && i <= count; ++i) (void)PeIcon(source, i);
  return 0;
}
