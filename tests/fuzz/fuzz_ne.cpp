// Icons of 16-bit NE images from arbitrary bytes.
#include "platform/files/IconsBytes.h"
#include "platform/files/NeIcons.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TMemoryByteSource source(data, size);
  const int count = NeIconCount(source);
  for (int i = 0; i < 4 && i <= count; ++i) (void)NeIcon(source, i);
  return 0;
}
