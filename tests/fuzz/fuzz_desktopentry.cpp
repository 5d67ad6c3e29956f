// Desktop entries are outside bytes: whatever a .desktop file holds, parsing
// it, splitting and expanding its command and judging it end without a crash,
// and an expanded command never starts with an empty program name.

#include "platform/files/DesktopEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const QString& locale : {QString(), QStringLiteral("de_DE@euro")}) {
    const std::optional<TDesktopEntry> entry = ParseDesktopEntry(bytes, locale);
    if (!entry) {
      continue;
    }
    (void)DesktopEntryProblem(*entry);
    const std::optional<QStringList> words =
        ExpandExec(*entry, QStringLiteral("/e.desktop"), {QStringLiteral("a b"), QStringLiteral("%f")});
    if (words && (words->isEmpty() || words->front().isEmpty())) {
      std::abort();
    }
  }
  return 0;
}
