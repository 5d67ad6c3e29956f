/*
 * Reads a whole directory at once through the kernel's own call, then picks entries by mask and
 * asks for a file's status only once its name has matched. FindFirst puts the listing, the mask
 * and the attribute set into one state, hangs it on the caller's record and leaves the search to
 * FindNext, which moves the state's index forward. Copies of a record share that state, so
 * advancing one advances them all. Names are kept as the file system's bytes and decoded only for
 * showing or for matching outside ASCII.
 */
#include "platform/system/FileSearch.h"

#include "platform/base/Paths.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

struct TFindState {
  TFindState(const QString& dir, const QString& mask, int attributes)
      : listing(dir), mask(mask), attr(attributes) {}
  TDirectoryListing listing;
  TNameMask mask;
  int attr;
  // Index of the next entry to look at. It moves past rejected entries too, so no entry is looked
  // at twice.
  int next = 0;
};

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Wildcard match with one back-up point: linear in practice, never worse than
// name length times mask length.
template <class Char, class Fold>
bool Glob(const Char* mask, std::size_t maskLength, const Char* name, std::size_t nameLength, Fold fold) {
  std::size_t m = 0;
  std::size_t n = 0;
  // SIZE_MAX stands for "no star met yet"; without a star to back up to, the first mismatch is
  // final.
  std::size_t starMask = SIZE_MAX;
  std::size_t starName = 0;
  while (n < nameLength) {
    // The star is tested before the literal comparison, or a name that itself holds "*" would use
    // up the wildcard as a plain character. Only the name goes through fold, so the mask must
    // arrive folded already.
    if (m < maskLength && mask[m] == Char('*')) {
      starMask = m++;
      starName = n;
    } else if (m < maskLength && (mask[m] == Char('?') || mask[m] == fold(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != SIZE_MAX) {
      // Let the last star swallow one more character and try again behind it. With "*ab" on "aab",
      // "b" fails against the second "a"; the star then takes the first "a" and "ab" matches the
      // rest.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  // The name is used up; stars left over may stand for nothing, so "a*" matches "a".
  while (m < maskLength && mask[m] == Char('*')) {
    ++m;
  }
  return m == maskLength;
}

// Four-byte characters make one "?" cover one code point, even where UTF-16 needs two units.
std::u32string Folded(const QString& text) {
  const QList<uint> ucs4 = text.toCaseFolded().toUcs4();
  return {ucs4.begin(), ucs4.end()};
}

int32_t PackedTime(time_t seconds) {
  struct tm local {};
  // tm_year counts from 1900, and the seven bits for the year hold 0 to 127, that is 1980 to 2107.
  // Anything outside gives 0.
  if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80 || local.tm_year > 207) {
    return 0;
  }
  // For 15 March 2024, 12:30:10, the date half is 44 << 9 | 3 << 5 | 15 = 0x586F and the time half
  // 12 << 11 | 30 << 5 | 5 = 0x63C5. Seconds are halved to fit five bits, so an odd second is
  // lost.
  const uint32_t date = (static_cast<uint32_t>(local.tm_year - 80) << 9) |
                        (static_cast<uint32_t>(local.tm_mon + 1) << 5) | static_cast<uint32_t>(local.tm_mday);
  const uint32_t time = (static_cast<uint32_t>(local.tm_hour) << 11) |
                        (static_cast<uint32_t>(local.tm_min) << 5) |
                        (static_cast<uint32_t>(local.tm_sec) / 2);
  return static_cast<int32_t>((date << 16) | time);
}

// The layout the kernel fills for getdents64.
struct TKernelDirent {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  // Only the first byte is declared; the name runs on to its zero byte inside the record.
  char name[1];
};

}  // namespace

TNameMask::TNameMask(const QString& mask) {
  QString body = mask;
  if (body.endsWith(QLatin1String(".*"))) {
    dotStar_ = true;
  }
  all_ = body == QLatin1String("*") || body == QLatin1String("*.*");
  ascii_ = true;
  for (QChar c : body) {
    if (c.unicode() >= 128) {
      ascii_ = false;
      break;
    }
  }
  if (ascii_) {
    asciiMask_ = body.toLatin1();
    for (char& c : asciiMask_) {
      c = FoldAscii(c);
    }
  }
  mask_ = Folded(body);
}

bool TNameMask::MatchesFolded(const std::u32string& name) const {
  const auto same = [](char32_t c) { return c; };
  if (Glob(mask_.data(), mask_.size(), name.data(), name.size(), same)) {
    return true;
  }
  // With "readme.*" the full mask needs a dot, so the name "readme" fails above; cutting the last
  // two characters leaves "readme", which matches. The dotStar_ test comes first because it
  // guarantees those two characters exist.
  return dotStar_ && name.find(U'.') == std::u32string::npos &&
         Glob(mask_.data(), mask_.size() - 2, name.data(), name.size(), same);
}

bool TNameMask::Matches(const QString& name) const {
  if (all_) {
    return true;
  }
  return MatchesFolded(Folded(name));
}

bool TNameMask::Matches(const char* name, std::size_t length) const {
  if (all_) {
    return true;
  }
  bool asciiName = true;
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(name[i]) >= 128) {
      asciiName = false;
      break;
    }
  }
  // Bytes are compared only when both sides are ASCII. A name beyond ASCII needs the Unicode
  // folding even under an ASCII mask, as some such characters fold to ASCII letters.
  if (!ascii_ || !asciiName) {
    return MatchesFolded(Folded(QFile::decodeName(QByteArray(name, static_cast<qsizetype>(length)))));
  }
  const auto maskLength = static_cast<std::size_t>(asciiMask_.size());
  if (Glob(asciiMask_.constData(), maskLength, name, length, FoldAscii)) {
    return true;
  }
  return dotStar_ && std::char_traits<char>::find(name, length, '.') == nullptr &&
         Glob(asciiMask_.constData(), maskLength - 2, name, length, FoldAscii);
}

TDirectoryListing::TDirectoryListing(const QString& dir, bool noFollow)
    : TDirectoryListing(QFile::encodeName(dir), noFollow) {}

TDirectoryListing::TDirectoryListing(const QByteArray& dir, bool noFollow) {
  dir_ = dir.isEmpty() ? QByteArray("./") : dir;
  QByteArray openPath = dir_;
  if (noFollow) {
    // A trailing "/" would make the kernel follow a link whatever the flags say.
    while (openPath.size() > 1 && openPath.endsWith('/')) {
      openPath.chop(1);
    }
  }
  // Record builds paths by plain appending, so the slash must be there.
  if (!dir_.endsWith('/')) {
    dir_.append('/');
  }
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0);
  const int fd = ::open(openPath.constData(), flags);
  // ok_ stays false and the listing empty, which FindFirst reports as kFindPathNotFound.
  if (fd < 0) {
    return;
  }
  ok_ = true;
  alignas(TKernelDirent) char buffer[32768];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) {
      break;  // the end, or a read error: what was read stands
    }
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const TKernelDirent*>(buffer + at);
      // Records differ in length. The step is taken before any continue below, or a skipped entry
      // would be read again for ever.
      at += entry->reclen;
      const char* name = entry->name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
        continue;
      }
      TKind kind = TKind::File;
      unsigned char type = entry->type;
      // Some file systems give no type in the directory itself; only then is a status asked for,
      // on the entry and not on a link's target.
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          continue;  // gone already
        }
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      if (type == DT_DIR) {
        kind = TKind::Directory;
      } else if (type == DT_LNK) {
        kind = TKind::Link;
      }
      names_.append(name, static_cast<qsizetype>(std::char_traits<char>::length(name)) + 1);
      // Each offset is the start of the following name. After "a" and "bcd" the offsets are 0, 2
      // and 6, so the second length is 6 - 2 - 1 = 3, the 1 being the zero byte.
      offsets_.push_back(static_cast<uint32_t>(names_.size()));
      kinds_.push_back(kind);
    }
  }
  ::close(fd);
}

QString TDirectoryListing::Name(int i) const {
  return QFile::decodeName(QByteArray(RawName(i), static_cast<qsizetype>(RawLength(i))));
}

bool TDirectoryListing::Record(int i, TSearchRec& rec) const {
  const QByteArray path = dir_ + QByteArray(RawName(i), static_cast<qsizetype>(RawLength(i)));
  struct stat st {};
  const bool link = Kind(i) == TKind::Link;
  if (::lstat(path.constData(), &st) != 0) {
    return false;
  }
  bool broken = false;
  if (S_ISLNK(st.st_mode)) {
    struct stat target {};
    if (::stat(path.constData(), &target) == 0) {
      st = target;  // a link shows what it points to; a dangling one shows itself
    } else {
      broken = true;
    }
  }
  rec.RawName = QByteArray(RawName(i), static_cast<qsizetype>(RawLength(i)));
  rec.Name = QFile::decodeName(rec.RawName);
  rec.Attr = 0;
  if (S_ISDIR(st.st_mode)) {
    rec.Attr |= faDirectory;
  }
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    rec.Attr |= faReadOnly;
  }
  rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  rec.Time = PackedTime(st.st_mtime);
  rec.Link = link;
  rec.Broken = broken;
  return true;
}

int FindFirst(const QString& path, int attr, TSearchRec& rec) {
  // Drops an earlier search first, so that after a failure rec holds no handle and FindNext
  // reports no more files.
  FindClose(rec);
  auto state = std::make_shared<TFindState>(ExtractFilePath(path), ExtractFileName(path), attr);
  if (!state->listing.Ok()) {
    return kFindPathNotFound;
  }
  rec.FindHandle = std::move(state);
  return FindNext(rec);
}

int FindNext(TSearchRec& rec) {
  TFindState* state = rec.FindHandle.get();
  if (state == nullptr) {
    return kFindNoMoreFiles;
  }
  while (state->next < state->listing.Count()) {
    const int i = state->next++;
    if (!state->mask.Matches(state->listing.RawName(i), state->listing.RawLength(i))) {
      continue;
    }
    // Filled apart from rec, so rec keeps its last entry when the search runs out.
    TSearchRec found;
    if (!state->listing.Record(i, found)) {
      continue;
    }
    // Tested after Record because a link to a directory shows as one only once its target's status
    // is known.
    if ((found.Attr & faDirectory) != 0 && (state->attr & faDirectory) == 0) {
      continue;
    }
    // The assignment below replaces all of rec, so the handle has to travel with the new entry or
    // the search would end here.
    found.FindHandle = std::move(rec.FindHandle);
    rec = std::move(found);
    return kFindOk;
  }
  return kFindNoMoreFiles;
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }
