// Feeds arbitrary bytes to the profile-file reader as a file on disk, reads
// what can be read, writes a few keys and checks that nothing crashes, that
// what was written reads back, and that bytes nobody changed survive.

#include "platform/base/PlatformError.h"
#include "platform/files/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// One file per process on tmpfs where there is one (every write is flushed
// to disk), removed after each input so that nothing is left behind.
QString FilePath() {
  static const QString path = [] {
    const QString dir = ::access("/dev/shm", W_OK) == 0 ? QStringLiteral("/dev/shm") : QStringLiteral("/tmp");
    return dir + QStringLiteral("/fuzz_inifile.%1.ini").arg(::getpid());
  }();
  return path;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_inifile: %s\n", what);
    std::abort();
  }
}

QByteArray Slurp(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Names that may stand in the file: what stands between "[" and "]", and
// before "=", on the first lines.
QList<QString> Candidates(const QByteArray& data) {
  QList<QString> names;
  const QList<QByteArray> lines = QByteArray(data).replace('\r', '\n').split('\n');
  for (const QByteArray& line : lines) {
    if (names.size() >= 8) break;
    const qsizetype open = line.indexOf('['), close = line.indexOf(']');
    if (open >= 0 && close > open) names.append(QString::fromUtf8(line.mid(open + 1, close - open - 1)));
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) names.append(QString::fromUtf8(line.left(eq)));
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
  const QString path = FilePath();
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(data);
  }
  const QList<QString> names = Candidates(data);
  TIniFile ini(path);

  // Everything readable, before any write.
  QList<QStringList> keys;
  QList<QStringList> values;
  for (const QString& section : names) {
    const QStringList listed = ini.ReadSection(section);
    QStringList read;
    for (const QString& key : listed) {
      read.append(ini.ReadString(section, key, QStringLiteral("\x01missing")));
      Check(read.last() != QStringLiteral("\x01missing"), "a listed key can be read");
      Check(!read.last().isEmpty() && read.last().size() <= 255, "a listed key reads as a value of 1..255");
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
    }
    keys.append(listed);
    values.append(read);
  }

  // A new section goes at the end: every byte before it stays.
  bool present = false;
  for (const QString& n : names)
    if (n.trimmed().compare(QStringLiteral("FuzzSection"), Qt::CaseInsensitive) == 0) present = true;
  ini.WriteString(QStringLiteral("FuzzSection"), QStringLiteral("FuzzKey"), QStringLiteral("v\r\n[x]\0y"));
  Check(ini.ReadString(QStringLiteral("FuzzSection"), QStringLiteral("FuzzKey"), {}) ==
            QStringLiteral("v  [x] y"),
        "a written value reads back, its line breaks flattened");
  if (!present) Check(Slurp(path).startsWith(data), "the bytes before a new section survive");

  // A key added to a section of the file leaves every other readable key alone;
  // a name that would not read back as itself is refused and changes nothing.
  if (!names.isEmpty()) {
    const QByteArray before = Slurp(path);
    try {
      ini.WriteString(names.front(), QStringLiteral("FuzzKey2"), QStringLiteral("w"));
    } catch (const EPlatformError&) {
      Check(Slurp(path) == before, "a refused write leaves the file as it was");
    }
    TIniFile fresh(path);
    // The writer keeps the lines it wrote: they read as a fresh reader reads the file.
    for (const QString& section : names)
      Check(ini.ReadSectionValues(section) == fresh.ReadSectionValues(section),
            "a writer reads its own file as a fresh reader does");
    for (qsizetype s = 0; s < names.size(); ++s)
      for (qsizetype k = 0; k < keys[s].size(); ++k) {
        if (keys[s][k].trimmed().compare(QStringLiteral("FuzzKey2"), Qt::CaseInsensitive) == 0) continue;
        if (names[s].trimmed().compare(QStringLiteral("FuzzSection"), Qt::CaseInsensitive) == 0) continue;
        Check(fresh.ReadString(names[s], keys[s][k], {}) == values[s][k], "other keys keep their values");
      }
    // A renamed section reads under its new name as it read under its old one.
    if (!fresh.SectionExists(QStringLiteral("FuzzRenamed"))) {
      const auto held = fresh.ReadSectionValues(names.front());
      try {
        fresh.RenameSections({{names.front(), QStringLiteral("FuzzRenamed")}});
        Check(fresh.ReadSectionValues(QStringLiteral("FuzzRenamed")) == held,
              "a renamed section keeps its keys");
        fresh.RenameSections({{QStringLiteral("FuzzRenamed"), names.front()}});
      } catch (const EPlatformError&) {
        // A name that cannot be written as a header is refused.
      }
    }
    // A deleted key reads as missing, and the writer reads its file as a fresh reader does.
    if (!keys.front().isEmpty()) {
      const QString gone = keys.front().front();
      fresh.DeleteKey(names.front(), gone);
      TIniFile after(path);
      Check(after.ReadString(names.front(), gone, QStringLiteral("\x01missing")) ==
                QStringLiteral("\x01missing"),
            "a deleted key reads as missing");
      for (const auto& [key, value] : fresh.ReadSectionValues(names.front()))
        Check(after.ReadString(names.front(), key, {}) == value,
              "after a deletion the writer reads its own file as a fresh reader does");
    }
    fresh.EraseSection(names.front());
    Check(fresh.ReadSection(names.front()).isEmpty(), "an erased section lists nothing");
  }
  QFile::remove(path);
  return 0;
}
