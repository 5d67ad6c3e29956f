// Shortcut files are outside bytes: whatever they hold, resolving one gives a
// path or "ERROR", in bounded time, and the search it starts stays inside its
// drive.

#include "app/SharedState.h"
#include "platform/base/Seam.h"
#include "platform/system/Drives.h"
#include "toolbar/Shortcut.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>

namespace {

struct TFixture {
  QTemporaryDir Dir;
  QString Root;
  QString Shortcut;
  TFixedDrives* Drives = nullptr;

  TFixture() {
    Root = Dir.path() + u'/';
    QDir().mkpath(Root + QStringLiteral("TOOLS/SUB"));
    QDir().mkpath(Root + QStringLiteral("LINKS"));
    for (const char* name : {"TOOLS/MAIL.EXE", "TOOLS/SUB/NEWS.EXE", "A.B"}) {
      QFile file(Root + QLatin1String(name));
      (void)file.open(QIODevice::WriteOnly);
    }
    QFile::link(Root, Root + QStringLiteral("TOOLS/SUB/loop"));
    Shortcut = Root + QStringLiteral("LINKS/x.lnk");
    Drives = new TFixedDrives({{Root, TDriveKind::Fixed}});
    Seam<IDriveService>::Exchange(Drives);
    InitSharedState();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFixture fixture;
  const int fd = ::open(QFile::encodeName(fixture.Shortcut).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    return 0;
  }
  for (size_t done = 0; done < size;) {
    const ssize_t wrote = ::write(fd, data + done, size - done);
    if (wrote <= 0) {
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  ::close(fd);

  const QString result = ResolveShortcut(fixture.Shortcut);
  if (result.size() > 255) {
    std::abort();
  }
  if (!ShortcutTarget.isEmpty() && ShortcutTarget != "ERROR" &&
      (result != ShortcutTarget.str() || !result.startsWith(fixture.Root))) {
    std::abort();  // a search result lies on the shortcut's drive
  }
  return 0;
}
