// Icon files, and single icon images (bitmaps with masks, PNG), from
// arbitrary bytes.
#include "platform/files/IcoFile.h"
#include "platform/files/IconsBytes.h"
#include "platform/files/IconsImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TMemoryByteSource source(data, size);
  if (IcoIconCount(source) > 0) (void)IcoIcon(source);
  // The same bytes as one bare image, as a resource would hold it.
  (void)ToIconSize(DecodeIconImage(data, size));
  return 0;
}
