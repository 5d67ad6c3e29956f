#include "app/AppEntries.h"

#include "platform/base/Paths.h"
#include "platform/files/IniFile.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

const QString kAppsInfo = QStringLiteral("AppsInfo");
const QString kTotalNumber = QStringLiteral("TotalNumber");
const QString kCaption = QStringLiteral("AppCaption");
const QString kFileName = QStringLiteral("AppFileName");
const QString kCommandLine = QStringLiteral("AppCommandLine");
const QString kWindowStyle = QStringLiteral("AppWindowStyle");
const QString kIconIndex = QStringLiteral("AppFileIconIndex");
const QString kLibName = QStringLiteral("AppFileDefaultLibName");
const QString kCommPort = QStringLiteral("AppCommPort");

constexpr int kAddedCaptionBound = 45;

// "App" followed by a number from 1, as AppSectionName writes it (any case:
// names match without regard to it).
bool IsAppSectionName(const QString& name) {
  if (name.size() < 4 || !name.startsWith(QStringLiteral("App"), Qt::CaseInsensitive)) return false;
  const QStringView digits = QStringView(name).sliced(3);
  return digits.front() != u'0' &&
         std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "App" + k, made in `buffer`.
QLatin1String FormatAppSectionName(char (&buffer)[16], int k) {
  std::memcpy(buffer, "App", 3);
  const char* end = std::to_chars(buffer + 3, buffer + sizeof buffer, k).ptr;
  return QLatin1String(buffer, end - buffer);
}

// The section names of entries first..last, made in one piece: a remove or a
// reorder names every section twice.
class TAppSectionNames {
 public:
  TAppSectionNames(int first, int last) : first_(first) {
    const int count = std::max(0, last - first + 1);
    text_.reserve(8 * qsizetype(count));
    ends_.reserve(size_t(count));
    for (int k = first; k <= last; ++k) {
      char buffer[16];
      text_.append(FormatAppSectionName(buffer, k));
      ends_.push_back(text_.size());
    }
  }
  // Entry k's name, for as long as this lives.
  QStringView operator[](int k) const {
    const size_t i = size_t(k - first_);
    const qsizetype from = i == 0 ? 0 : ends_[i - 1];
    return QStringView(text_).sliced(from, ends_[i] - from);
  }

 private:
  int first_;
  QString text_;
  std::vector<qsizetype> ends_;
};

}  // namespace

QString AppSectionName(int k) {
  char buffer[16];
  return FormatAppSectionName(buffer, k);
}

QString IconLibraryInUse(const QString& stored) {
  const QString name = ExtractFileName(stored);
  if (name.compare(QLatin1String("KDICOLIB.DLL"), Qt::CaseInsensitive) != 0 || ProgramDir.str().isEmpty() ||
      QFileInfo::exists(stored)) {
    return stored;
  }
  const QString own = ProgramDir.str() + QLatin1Char('/') + name;
  return QFileInfo(own).isFile() ? own : stored;
}

void CorrectStoredIconLibraries() {
  if (IniFile == nullptr) return;
  const int16_t n = ReadTotalNumber();
  // Entries mostly share one library (or none): each stored name is looked
  // up on disk once per pass, not once per entry.
  QHash<QString, QString> inUseOf;
  for (int k = 1; k <= n; ++k) {
    const QString section = AppSectionName(k);
    const QString stored = IniFile->ReadString(section, kLibName, QString());
    auto found = inUseOf.constFind(stored);
    if (found == inUseOf.cend()) found = inUseOf.insert(stored, IconLibraryInUse(stored));
    if (*found != stored) IniFile->WriteString(section, kLibName, *found);
  }
}

bool TotalNumberDamaged() {
  if (IniFile == nullptr) return false;
  TIniFile& ini = *IniFile;
  TIniBatch snapshot(ini);
  // A default comes back for a value that is there only when it is no number.
  const QString missing(1, QChar(1));
  const bool damaged =
      ini.ReadString(kAppsInfo, kTotalNumber, missing) != missing &&
      ini.ReadInteger(kAppsInfo, kTotalNumber, 0) != ini.ReadInteger(kAppsInfo, kTotalNumber, 1);
  snapshot.Commit();
  return damaged;
}

int32_t StoredTotalNumber() {
  if (IniFile == nullptr) return 0;
  TIniFile& ini = *IniFile;
  TIniBatch snapshot(ini);
  int32_t n = ini.ReadInteger(kAppsInfo, kTotalNumber, 0);
  if (TotalNumberDamaged()) {
    // The entries that are there stay the list's, rather than a count of 0
    // that the next save would store.
    n = 0;
    while (ini.SectionExists(AppSectionName(n + 1))) ++n;
  }
  snapshot.Commit();
  return n;
}

int16_t ReadTotalNumber() {
  const int32_t stored = StoredTotalNumber();
  return int16_t(stored < 0 ? 0 : (stored > MaxAppEntries ? MaxAppEntries : stored));
}

TAppEntry ReadAppEntry(int k) {
  TAppEntry entry;
  if (IniFile == nullptr) return entry;
  TIniFile& ini = *IniFile;
  TIniBatch snapshot(ini);
  const QString section = AppSectionName(k);
  entry.AppCaption = ini.ReadString(section, kCaption, QString());
  entry.AppFileName = ini.ReadString(section, kFileName, QStringLiteral("Error"));
  entry.AppCommandLine = ini.ReadString(section, kCommandLine, QString());
  entry.AppWindowStyle = ini.ReadString(section, kWindowStyle, QStringLiteral("Normal"));
  entry.AppFileIconIndex = int16_t(ini.ReadInteger(section, kIconIndex, 0));
  entry.AppFileDefaultLibName = IconLibraryInUse(ini.ReadString(section, kLibName, QString()));
  entry.AppCommPort = ini.ReadString(section, kCommPort, QString());
  snapshot.Commit();
  return entry;
}

bool AppHasIconLibrary(int k) {
  if (IniFile == nullptr) return false;
  return IniFile->ReadString(AppSectionName(k), kLibName, QStringLiteral("ERROR")) != QStringLiteral("ERROR");
}

QString AppIconSourceFile(int k) {
  if (IniFile == nullptr) return QStringLiteral("Error");
  const QString section = AppSectionName(k);
  if (AppHasIconLibrary(k))
    return IconLibraryInUse(IniFile->ReadString(section, kLibName, DefaultIconLibFileName));
  return IniFile->ReadString(section, kFileName, QStringLiteral("Error"));
}

QStringList ReadAppCaptions() {
  QStringList captions;
  if (IniFile == nullptr) return captions;
  TIniBatch snapshot(*IniFile);
  const int16_t n = ReadTotalNumber();
  for (int k = 1; k <= n; ++k) captions << IniFile->ReadString(AppSectionName(k), kCaption, QString());
  snapshot.Commit();
  return captions;
}

void AppendAppEntry(const TAppEntry& entry, bool fromDrop, const QString& iconLibrary) {
  if (IniFile == nullptr) return;
  TIniFile& ini = *IniFile;
  TIniBatch batch(ini);
  const int16_t n = int16_t(ReadTotalNumber() + 1);
  ini.WriteInteger(kAppsInfo, kTotalNumber, n);
  // The section is not cleared first: keys already there stay part of the entry.
  const QString section = AppSectionName(n);
  ini.WriteString(section, kCommandLine, entry.AppCommandLine);
  ini.WriteString(section, kCaption, CutText(entry.AppCaption, kAddedCaptionBound));
  ini.WriteString(section, kFileName, entry.AppFileName);
  if (fromDrop) ini.WriteString(section, kCommPort, AppCommPortSettings);
  ini.WriteString(section, kWindowStyle, entry.AppWindowStyle);
  // Stored unsigned here, so no icon (-1) reads back as 65535, which is -1 in 16 bits.
  ini.WriteInteger(section, kIconIndex, uint16_t(entry.AppFileIconIndex));
  if (UseDefaultIconLib) {
    ini.WriteString(section, kLibName, iconLibrary.isEmpty() ? DefaultIconLibFileName.str() : iconLibrary);
  }
  batch.Commit();
  TotalNumber = n;
}

void RemoveAppEntry(int k) {
  if (IniFile == nullptr) return;
  TIniFile& ini = *IniFile;
  TIniBatch batch(ini);
  const int16_t n = ReadTotalNumber();
  if (k < 1 || k > n) {
    batch.Commit();
    return;
  }
  ini.WriteInteger(kAppsInfo, kTotalNumber, n - 1);
  ini.EraseSection(AppSectionName(k));
  // The sections behind it move forward whole, comments included.
  const TAppSectionNames names(k, n);
  QList<QPair<QStringView, QStringView>> renames;
  renames.reserve(n - k);
  for (int i = k + 1; i <= n; ++i) renames.append({names[i], names[i - 1]});
  ini.RenameSections(renames);
  batch.Commit();
  TotalNumber = int16_t(n - 1);
}

void RemoveAllAppEntries() {
  if (IniFile == nullptr) return;
  TIniFile& ini = *IniFile;
  TIniBatch batch(ini);
  // Every entry section the file holds, also those behind its count: a later
  // append would otherwise take over their keys.
  for (const QString& name : ini.ReadSections())
    if (IsAppSectionName(name)) ini.EraseSection(name);
  ini.WriteInteger(kAppsInfo, kTotalNumber, 0);
  batch.Commit();
  TotalNumber = 0;
}

bool ReorderAppEntries(const QList<int>& order) {
  const int n = int(order.size());
  std::vector<bool> seen(size_t(n) + 1, false);
  for (int old : order) {
    if (old < 1 || old > n || seen[size_t(old)]) return false;
    seen[size_t(old)] = true;
  }
  if (IniFile == nullptr) return false;
  // Entries are known by their old position only, so equal captions cannot
  // mix them up; each section keeps its place in the file and all it holds.
  const TAppSectionNames names(1, n);
  QList<QPair<QStringView, QStringView>> renames;
  renames.reserve(n);
  for (int p = 1; p <= n; ++p) renames.append({names[order[p - 1]], names[p]});
  IniFile->RenameSections(renames);
  return true;
}

void ModifyAppEntry(int k, const TAppEntry& entry, bool useLibrary) {
  if (IniFile == nullptr) return;
  TIniFile& ini = *IniFile;
  TIniBatch batch(ini);
  const QString section = AppSectionName(k);
  ini.WriteString(section, kCaption, entry.AppCaption);
  ini.WriteInteger(section, kIconIndex, entry.AppFileIconIndex);
  ini.WriteString(section, kCommandLine, entry.AppCommandLine);
  ini.WriteString(section, kWindowStyle, entry.AppWindowStyle);
  if (useLibrary) ini.WriteString(section, kLibName, DefaultIconLibFileName);
  batch.Commit();
}

void RemoveAppIconLibrary(int k) {
  if (IniFile == nullptr) return;
  IniFile->DeleteKey(AppSectionName(k), kLibName);
}

void SetAppFileName(int k, const QString& path) {
  if (IniFile == nullptr) return;
  IniFile->WriteString(AppSectionName(k), kFileName, path);
}
