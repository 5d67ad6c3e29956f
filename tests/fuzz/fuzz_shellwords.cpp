// Parameter texts from the INI file split into words: any text must split
// without a crash, and words quoted back must split into the same words.
#include "platform/system/ShellExecute.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QStringList words = SplitParameters(text);
  QString quoted;
  for (const QString& word : words) {
    QString w = word;
    w.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    quoted += QLatin1Char('\'') + w + QLatin1String("' ");
  }
  if (SplitParameters(quoted) != words) {
    std::abort();
  }
  return 0;
}
