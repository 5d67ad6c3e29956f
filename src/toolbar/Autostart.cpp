/*
 * Ties a desktop entry file in the user's autostart folder to a checkable menu item. The item's
 * handler writes or removes the file and then reads it back, so the check mark shows what is on
 * disk, not what was clicked. Writing builds the Exec line from the running program's path and
 * NamedIniFileName, then replaces the file in one step. A failure travels back as false with its
 * reason in `why`, which the handler shows.
 */
#include "toolbar/Autostart.h"

#include "app/SharedState.h"
#include "platform/base/Paths.h"
#include "platform/files/DesktopEntry.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageBox.h"
#include "platform/system/ProgramPath.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

#include <optional>

namespace {

// A path as one argument of an Exec line: quoted whenever it holds a reserved
// character, with the quoting escapes and then the string escapes of a
// desktop entry value applied; "%" is doubled, since field codes start with it.
QString ExecArgument(const QString& path) {
  static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
  bool quote = false;
  for (const QChar c : path) {
    if (reserved.contains(c)) {
      quote = true;
    }
  }
  QString arg;
  for (const QChar c : path) {
    if (quote &&
        (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))) {
      arg += QLatin1Char('\\');
    }
    arg += c;
  }
  if (quote) {
    arg = QLatin1Char('"') + arg + QLatin1Char('"');
  }
  // This must follow the quoting, because the backslashes added in the loop need doubling too:
  // /opt/a$b first becomes "/opt/a\$b" and then "/opt/a\\$b". A path with only a percent sign
  // stays unquoted, so /opt/a%b becomes /opt/a%%b.
  arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return arg;
}

}  // namespace

QString AutostartEntryPath() { return UserConfigDirectory() + QStringLiteral("/autostart/kelpdock.desktop"); }

bool AutostartEntryExists() {
  // An entry marked Hidden is one the desktop does not start.
  const std::optional<TDesktopEntry> entry = ReadDesktopEntry(AutostartEntryPath());
  return entry && !entry->Hidden;
}

QByteArray AutostartEntryText(const QString& program, const QString& settingsFile) {
  const auto unfit = [](const QString& path) {
    return !QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\n')) ||
           path.contains(QLatin1Char('\r')) || path.contains(QChar(0));
  };
  // An empty settings file means that none was named and passes; an empty program is not an
  // absolute path and is refused.
  if (unfit(program) || (!settingsFile.isEmpty() && unfit(settingsFile))) {
    return {};
  }
  QString exec = ExecArgument(program);
  if (!settingsFile.isEmpty()) {
    exec += QStringLiteral(" --settings ") + ExecArgument(settingsFile);
  }
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Kelpdock\n"
                           "Comment=Floating toolbar of application buttons\n"
                           "Exec=") +
                       exec + QStringLiteral("\nTerminal=false\n");
  return text.toUtf8();
}

bool WriteAutostartEntry(QString& why) {
  const QString program = ProgramFileName();
  const QByteArray text = AutostartEntryText(program, NamedIniFileName);
  if (text.isEmpty()) {
    why = QStringLiteral("The program's path ") + program +
          (NamedIniFileName.isEmpty() ? QString()
                                      : QStringLiteral(" or the settings file ") + NamedIniFileName) +
          QStringLiteral(" cannot be written in a desktop entry.");
    return false;
  }
  const QString path = AutostartEntryPath();
  // Through a link, as the profile file is written: the file it leads to is
  // replaced, and a link that leads nowhere is refused.
  const bool folder = QDir().mkpath(QFileInfo(path).path());
  const QString target = ReplacedFile(path);
  QSaveFile file(target);
  // The tests run in order, so nothing is opened without a folder and a target. A short write also
  // counts as failure, and until commit() succeeds the old entry stays as it was.
  if (!folder || target.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
      !file.commit()) {
    why = QStringLiteral("Unable to write to ") + path;
    return false;
  }
  return true;
}

bool RemoveAutostartEntry(QString& why) {
  const QString path = AutostartEntryPath();
  QFile file(path);
  // An entry that is already gone counts as removed, so the call can be repeated.
  if (file.exists() && !file.remove()) {
    why = QStringLiteral("Unable to remove ") + path;
    return false;
  }
  return true;
}

QAction* AddAutostartItem(QMenu& menu, QWidget* owner) {
  menu.addSeparator()->setObjectName(QStringLiteral("N5"));
  QAction* item = menu.addAction(QStringLiteral("Start with the desktop"));
  item->setObjectName(QStringLiteral("StartWithDesktop1"));
  item->setCheckable(true);
  // The item is also the context object, so the connection ends with it and the captured pointer
  // is not used afterwards.
  QObject::connect(&menu, &QMenu::aboutToShow, item,
                   Guarded([item] { item->setChecked(AutostartEntryExists()); }));
  QObject::connect(item, &QAction::triggered, item, Guarded([item, owner](bool checked) {
                     QString why;
                     if (!(checked ? WriteAutostartEntry(why) : RemoveAutostartEntry(why))) {
                       MessageBox(owner, why, ProductTitle, MB_OK | MB_ICONEXCLAMATION);
                     }
                     // After a failure this puts the mark back to the real state. setChecked()
                     // does not emit triggered, so the handler does not start itself again.
                     item->setChecked(AutostartEntryExists());
                   }));
  return item;
}
