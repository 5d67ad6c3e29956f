// The X settings daemon's property is bytes another client wrote: whatever
// they hold, reading the icon theme's name from them ends without a crash or
// a read past their end, and a name found is no longer than the bytes.

#include "platform/files/IconTheme.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  if (XSettingsIconThemeName(bytes).toUtf8().size() > bytes.size()) {
    std::abort();
  }
  return 0;
}
