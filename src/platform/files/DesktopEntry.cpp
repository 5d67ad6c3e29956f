#include "platform/files/DesktopEntry.h"

#include "platform/base/Paths.h"
#include "platform/base/RegularFile.h"
#include "platform/base/XdgDirs.h"
#include "platform/files/FileIcons.h"
#include "platform/files/IconTheme.h"
#include "platform/files/IconsImage.h"
#include "platform/files/KeyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>
#include <vector>

namespace {

// No real entry comes near this; a larger file is read only this far.
constexpr qint64 kMaxEntryBytes = 1 << 20;
// How deep the search for an entry by its id looks.
constexpr int kMaxFolderDepth = 4;

// The locale suffixes to try, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang.
QStringList LocaleCandidates(const QString& locale) {
  if (locale.isEmpty()) {
    return {};
  }
  QString lang = locale;
  QString modifier;
  if (const qsizetype at = lang.indexOf(u'@'); at >= 0) {
    modifier = lang.mid(at + 1);
    lang.truncate(at);
  }
  QString country;
  if (const qsizetype us = lang.indexOf(u'_'); us >= 0) {
    country = lang.mid(us + 1);
    lang.truncate(us);
  }
  QStringList out;
  if (!country.isEmpty() && !modifier.isEmpty()) {
    out << lang + u'_' + country + u'@' + modifier;
  }
  if (!country.isEmpty()) {
    out << lang + u'_' + country;
  }
  if (!modifier.isEmpty()) {
    out << lang + u'@' + modifier;
  }
  out << lang;
  return out;
}

// A localised value: the best of key[locale] that the group holds, else key.
QString Localised(const std::map<QString, QString>& group, const QString& key, const QStringList& locales) {
  for (const QString& locale : locales) {
    const auto it = group.find(key + u'[' + locale + u']');
    if (it != group.end()) {
      return it->second;
    }
  }
  const auto it = group.find(key);
  return it != group.end() ? it->second : QString();
}

bool IsTrue(const std::map<QString, QString>& group, const QString& key) {
  const auto it = group.find(key);
  return it != group.end() && it->second == QLatin1String("true");
}

QString Plain(const std::map<QString, QString>& group, const QString& key) {
  const auto it = group.find(key);
  return it != group.end() ? it->second : QString();
}

// A list value: items end at ";" (the last one may go without), "\;" is a
// semicolon inside an item; empty items go.
QStringList ListValue(const QString& value) {
  QStringList items;
  QString item;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'\\' && i + 1 < value.size() && value[i + 1] == u';') {
      item += u';';
      ++i;
    } else if (value[i] == u';') {
      if (!item.isEmpty()) {
        items << item;
      }
      item.clear();
    } else {
      item += value[i];
    }
  }
  if (!item.isEmpty()) {
    items << item;
  }
  return items;
}

QString FindEntryBelow(const QString& dir, const QString& id, int depth) {
  const QString direct = dir + u'/' + id;
  if (QFileInfo(direct).isFile()) {
    return direct;
  }
  if (depth >= kMaxFolderDepth) {
    return {};
  }
  for (qsizetype dash = id.indexOf(u'-'); dash > 0; dash = id.indexOf(u'-', dash + 1)) {
    const QString sub = dir + u'/' + id.left(dash);
    if (QFileInfo(sub).isDir()) {
      const QString found = FindEntryBelow(sub, id.mid(dash + 1), depth + 1);
      if (!found.isEmpty()) {
        return found;
      }
    }
  }
  return {};
}

}  // namespace

bool IsDesktopEntryFile(const QString& path) {
  return path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

QString DesktopEntryLocale() {
  QByteArray value;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    value = qgetenv(name);
    if (!value.isEmpty()) {
      break;
    }
  }
  QString locale = QString::fromLocal8Bit(value);
  // The encoding is no part of the keys: de_DE.UTF-8@euro is de_DE@euro.
  if (const qsizetype dot = locale.indexOf(u'.'); dot >= 0) {
    const qsizetype at = locale.indexOf(u'@', dot);
    locale = locale.left(dot) + (at >= 0 ? locale.mid(at) : QString());
  }
  if (locale == QLatin1String("C") || locale == QLatin1String("POSIX")) {
    return {};
  }
  return locale;
}

std::optional<TDesktopEntry> ParseDesktopEntry(const QByteArray& bytes, const QString& locale) {
  // Only the first "Desktop Entry" group counts; actions and others do not.
  const std::optional<TKeyFileGroup> found = ParseKeyFileGroup(bytes, u"Desktop Entry");
  if (!found) {
    return std::nullopt;
  }
  const TKeyFileGroup& group = *found;
  const QStringList locales = LocaleCandidates(locale);
  TDesktopEntry entry;
  entry.Type = Plain(group, QStringLiteral("Type"));
  entry.Name = Localised(group, QStringLiteral("Name"), locales);
  entry.GenericName = Localised(group, QStringLiteral("GenericName"), locales);
  entry.Comment = Localised(group, QStringLiteral("Comment"), locales);
  entry.Keywords = ListValue(Localised(group, QStringLiteral("Keywords"), locales));
  entry.Categories = ListValue(Plain(group, QStringLiteral("Categories")));
  entry.OnlyShowIn = ListValue(Plain(group, QStringLiteral("OnlyShowIn")));
  entry.NotShowIn = ListValue(Plain(group, QStringLiteral("NotShowIn")));
  entry.Exec = Plain(group, QStringLiteral("Exec"));
  entry.TryExec = Plain(group, QStringLiteral("TryExec"));
  entry.Path = Plain(group, QStringLiteral("Path"));
  entry.Icon = Localised(group, QStringLiteral("Icon"), locales);
  entry.Terminal = IsTrue(group, QStringLiteral("Terminal"));
  entry.Hidden = IsTrue(group, QStringLiteral("Hidden"));
  entry.NoDisplay = IsTrue(group, QStringLiteral("NoDisplay"));
  entry.StartupNotify = IsTrue(group, QStringLiteral("StartupNotify"));
  return entry;
}

std::optional<TDesktopEntry> ReadDesktopEntry(const QString& file) {
  const std::optional<QByteArray> bytes = ReadRegularFile(file, kMaxEntryBytes);
  if (!bytes) {
    return std::nullopt;
  }
  return ParseDesktopEntry(*bytes, DesktopEntryLocale());
}

namespace {

// One argument of an Exec line, with which of its characters stood in quotes.
struct ExecWord {
  QString text;
  std::vector<bool> quoted;
  void Add(QChar c, bool inQuotes) {
    text += c;
    quoted.push_back(inQuotes);
  }
};

std::optional<std::vector<ExecWord>> SplitExecWords(const QString& exec) {
  std::vector<ExecWord> words;
  ExecWord word;
  bool inWord = false;
  const qsizetype n = exec.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = exec[i];
    if (c == u' ' || c == u'\t' || c == u'\n') {
      if (inWord) {
        words.push_back(std::move(word));
        word = {};
        inWord = false;
      }
      continue;
    }
    inWord = true;
    if (c == u'"') {
      for (++i;; ++i) {
        if (i >= n) {
          return std::nullopt;
        }
        if (exec[i] == u'"') {
          break;
        }
        if (exec[i] == u'\\' && i + 1 < n) {
          ++i;
        }
        word.Add(exec[i], true);
      }
    } else if (c == u'\'') {
      for (++i;; ++i) {
        if (i >= n) {
          return std::nullopt;
        }
        if (exec[i] == u'\'') {
          break;
        }
        word.Add(exec[i], true);
      }
    } else if (c == u'\\' && i + 1 < n) {
      word.Add(exec[++i], false);
    } else {
      word.Add(c, false);
    }
  }
  if (inWord) {
    words.push_back(std::move(word));
  }
  if (words.empty()) {
    return std::nullopt;
  }
  return words;
}

bool IsFileCode(QChar c) { return c == u'f' || c == u'F' || c == u'u' || c == u'U'; }

}  // namespace

std::optional<QStringList> SplitExec(const QString& exec) {
  const std::optional<std::vector<ExecWord>> words = SplitExecWords(exec);
  if (!words) {
    return std::nullopt;
  }
  QStringList texts;
  for (const ExecWord& word : *words) {
    texts << word.text;
  }
  return texts;
}

std::optional<QStringList> ExpandExec(const TDesktopEntry& entry, const QString& entryFile,
                                      const QStringList& files) {
  const std::optional<std::vector<ExecWord>> words = SplitExecWords(entry.Exec);
  if (!words) {
    return std::nullopt;
  }
  QStringList out;
  bool filesPlaced = false;
  QStringList rest;  // files behind the first, when a code inside a word took one
  for (const ExecWord& execWord : *words) {
    const QString& word = execWord.text;
    // A word that is one file code, quoted or not, is where the files go.
    const bool fileCode = word.size() == 2 && word[0] == u'%' && IsFileCode(word[1]);
    if (fileCode) {
      if (!filesPlaced) {
        out << files;
        filesPlaced = true;
      }
      continue;
    }
    if (word == QLatin1String("%i")) {
      if (!entry.Icon.isEmpty()) {
        out << QStringLiteral("--icon") << entry.Icon;
      }
      continue;
    }
    QString expanded;
    bool dropped = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
      if (word[i] != u'%' || i + 1 == word.size()) {
        expanded += word[i];
        continue;
      }
      // A file name pasted into quoted text would become part of that text
      // (a shell's command, say): such a code stays as written, and the
      // files go to the end of the line.
      if (execWord.quoted[size_t(i)] && IsFileCode(word[i + 1])) {
        expanded += word[i];
        continue;
      }
      switch (word[++i].unicode()) {
        case 'f':
        case 'F':
        case 'u':
        case 'U':
          if (!filesPlaced) {
            if (!files.isEmpty()) {
              expanded += files.front();
              rest = files.mid(1);
            }
            filesPlaced = true;
          }
          dropped = true;
          break;
        case 'c':
          expanded += entry.Name;
          break;
        case 'k':
          expanded += entryFile;
          break;
        case 'i':
          expanded += entry.Icon;
          break;
        case '%':
          expanded += u'%';
          break;
        default:
          dropped = true;  // deprecated and unknown codes
          break;
      }
    }
    // A word that was nothing but codes which gave nothing goes with them.
    if (!expanded.isEmpty() || !dropped) {
      out << expanded;
    }
  }
  out << rest;
  if (!filesPlaced) {
    out << files;
  }
  if (out.isEmpty() || out.front().isEmpty()) {
    return std::nullopt;
  }
  return out;
}

QString ResolveCommand(const QString& word) {
  if (word.startsWith(u'/')) {
    return IsExecutableFile(word) ? word : QString();
  }
  return FindOnSearchPath(word);
}

QString DesktopEntryProblem(const TDesktopEntry& entry) {
  if (entry.Hidden) {
    return QStringLiteral("its desktop entry is marked as deleted (Hidden).");
  }
  if (entry.Type != QLatin1String("Application")) {
    return QStringLiteral("its desktop entry starts no program (its type is not Application).");
  }
  const std::optional<QStringList> words = SplitExec(entry.Exec);
  if (!words) {
    return QStringLiteral("its desktop entry has no command that can be started.");
  }
  if (!entry.TryExec.isEmpty() && ResolveCommand(entry.TryExec).isEmpty()) {
    return QStringLiteral("the program of its desktop entry (") + entry.TryExec +
           QStringLiteral(") is not installed.");
  }
  return {};
}

QString DesktopEntryFileProblem(const QString& file) {
  const std::optional<TDesktopEntry> entry = ReadDesktopEntry(file);
  if (!entry) {
    return QStringLiteral("it cannot be read as a desktop entry.");
  }
  return DesktopEntryProblem(*entry);
}

QStringList ApplicationDirs() {
  QStringList dirs{XdgDataHome() + QLatin1String("/applications")};
  for (const QString& dir : XdgDataDirs()) {
    dirs << dir + QLatin1String("/applications");
  }
  return dirs;
}

QString FindDesktopEntryById(const QString& id) {
  if (id.isEmpty() || id.contains(u'/') || !id.endsWith(QLatin1String(".desktop"))) {
    return {};
  }
  for (const QString& dir : ApplicationDirs()) {
    const QString found = FindEntryBelow(dir, id, 0);
    if (!found.isEmpty()) {
      return found;
    }
  }
  return {};
}

QImage DesktopEntryIcon(const TDesktopEntry& entry, int pixels) {
  const QString& icon = entry.Icon;
  if (icon.isEmpty()) {
    return {};
  }
  if (icon.startsWith(u'/')) {
    // An icon file, read for its own icon alone: a path to a program or
    // another entry names none (the program's icon may be this very entry's).
    return FileIcon(icon, 0, pixels);
  }
  if (icon.contains(u'/')) {
    return {};  // a relative path means nothing here
  }
  return ThemeIcon(icon, pixels);
}
