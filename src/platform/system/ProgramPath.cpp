#include "platform/system/ProgramPath.h"

#include "platform/base/Seam.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

class TRealProgramPath final : public IProgramPath {
 public:
  QString ProgramFile() const override {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    if (!target.isEmpty()) {
      return target;
    }
    return QCoreApplication::applicationFilePath();
  }
};

}  // namespace

IProgramPath& IProgramPath::Real() {
  static TRealProgramPath real;
  return real;
}

QString ProgramFileName() { return Seam<IProgramPath>::Get().ProgramFile(); }
