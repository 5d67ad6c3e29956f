#include "platform/files/IniFile.h"

#include "platform/base/Paths.h"
#include "platform/base/PlatformError.h"
#include "platform/base/RegularFile.h"
#include "platform/base/Text.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kNameBound = 127;
constexpr int kValueBound = 255;
// Enough bytes to hold kValueBound characters of any UTF-8 text, so that a
// megabyte-long value is not decoded whole just to be cut.
constexpr qsizetype kValueBytes = 4 * kValueBound + 4;
// A file larger than this is not a profile file; it is left alone.
constexpr qint64 kMaxFileSize = qint64(1) << 30;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

QByteArrayView Trim(QByteArrayView v) {
  while (!v.isEmpty() && IsBlank(v.front())) v = v.sliced(1);
  while (!v.isEmpty() && IsBlank(v.back())) v.chop(1);
  return v;
}

// UTF-8 to text, a leading byte-order mark kept as a character: a value
// is what stands in the file.
QString Decode(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
  return decoder(bytes);
}

bool IsAscii(QByteArrayView v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Names compare without regard to case: ASCII letters always, other letters
// when the name is valid UTF-8 (an invalid name keeps its other bytes as they are).
QByteArray Fold(QByteArrayView name) {
  if (!IsAscii(name) && name.isValidUtf8()) return Decode(name).toCaseFolded().toUtf8();
  QByteArray folded(name.data(), name.size());
  for (char& c : folded) c = Lower(c);
  return folded;
}

uint32_t Hash(QByteArrayView folded) {
  uint32_t h = 2166136261u;
  for (char c : folded) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

uint32_t FoldHash(QByteArrayView name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return Hash(Fold(name));
    h ^= static_cast<unsigned char>(Lower(c));
    h *= 16777619u;
  }
  return h;
}

bool SameName(QByteArrayView a, QByteArrayView b) {
  if (a.size() == b.size()) {
    // ASCII folds byte by byte, so a difference before the first other byte
    // stays one however the rest folds.
    for (qsizetype i = 0; i < a.size(); ++i) {
      if (static_cast<unsigned char>(a[i] | b[i]) >= 0x80) return Fold(a) == Fold(b);
      if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
  }
  return !(IsAscii(a) && IsAscii(b)) && Fold(a) == Fold(b);
}

// What one line of the file is, and where its name stands.
struct LineInfo {
  uint8_t kind;
  QByteArrayView name;
};

// Where c first stands in v, or -1; inline, as every line of a parse and
// every lookup by name comes here.
qsizetype Find(QByteArrayView v, char c) {
  const void* at = v.isEmpty() ? nullptr : std::memchr(v.data(), c, size_t(v.size()));
  return at == nullptr ? -1 : static_cast<const char*>(at) - v.data();
}

LineInfo Classify(QByteArrayView line, uint8_t blank, uint8_t inert, uint8_t header, uint8_t key) {
  qsizetype p = 0;
  // A byte-order mark written by an editor does not hide the first section.
  if (line.size() >= 3 && line[0] == '\xEF' && line[1] == '\xBB' && line[2] == '\xBF') p = 3;
  while (p < line.size() && IsBlank(line[p])) ++p;
  if (p == line.size()) return {blank, {}};
  const QByteArrayView rest = line.sliced(p);
  if (rest.front() == '[') {
    const qsizetype close = Find(rest, ']');
    if (close > 0) return {header, Trim(rest.sliced(1, close - 1))};
  }
  if (rest.front() == ';') return {inert, {}};
  const qsizetype eq = Find(rest, '=');
  if (eq >= 0) return {key, Trim(rest.first(eq))};
  return {inert, {}};
}

// Nothing written may break a line: line ends and NULs become blanks.
bool BreaksLine(QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0); }

QString Flatten(const QString& text) {
  if (std::none_of(text.cbegin(), text.cend(), BreaksLine)) return text;
  QString s = text;
  for (QChar& c : s)
    if (BreaksLine(c)) c = u' ';
  return s;
}

// Whether a name is asked for as it stands: the names the program uses are
// short plain ASCII, with no need to decode them again.
bool IsPlainName(QStringView name) {
  const qsizetype n = name.size();
  return n > 0 && n <= kNameBound && name.front() != u' ' && name.front() != u'\t' && name.back() != u' ' &&
         name.back() != u'\t' &&
         std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80 && !BreaksLine(c); });
}

void CopyPlainName(char* to, QStringView name) {
  for (QChar c : name) *to++ = char(c.unicode());
}

// A name as asked for: flattened, without blanks around it, at most 127 characters.
QByteArray RequestName(QStringView name) {
  if (IsPlainName(name)) {
    QByteArray plain(name.size(), Qt::Uninitialized);
    CopyPlainName(plain.data(), name);
    return plain;
  }
  const QByteArray bytes = Trim(Flatten(name.toString()).toUtf8()).toByteArray();
  const QString cut = CutText(Decode(bytes), kNameBound);
  return Trim(cut.toUtf8()).toByteArray();
}

// The same for a lookup, made on the stack when the name is plain.
class TLookupName {
 public:
  explicit TLookupName(QStringView name) {
    if (IsPlainName(name)) {
      CopyPlainName(plain_, name);
      bytes_ = QByteArrayView(plain_, name.size());
    } else {
      other_ = RequestName(name);
      bytes_ = other_;
    }
  }
  TLookupName(const TLookupName&) = delete;
  TLookupName& operator=(const TLookupName&) = delete;
  QByteArrayView bytes() const { return bytes_; }

 private:
  char plain_[kNameBound];
  QByteArray other_;
  QByteArrayView bytes_;
};

// The same, put after what `out` holds.
void AppendRequestName(QByteArray& out, QStringView name) {
  if (!IsPlainName(name)) {
    out.append(RequestName(name));
    return;
  }
  const qsizetype at = out.size();
  out.resize(at + name.size());
  CopyPlainName(out.data() + at, name);
}

// Names that a reader would take for something else: a "]" closes a section
// header early; in a key "=" splits the name, and a leading "[" or ";" makes
// the line a header or a comment.
bool SectionNameWritable(QByteArrayView name) { return !name.contains(']'); }
bool KeyNameWritable(QByteArrayView name) {
  return !name.contains('=') && !name.startsWith('[') && !name.startsWith(';');
}

std::optional<int32_t> ParseInteger(QByteArrayView text) {
  text = Trim(text);
  bool negative = false;
  if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text = text.sliced(1);
  }
  if (text.isEmpty()) return std::nullopt;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Hexadecimal takes all 32 bits: 0xFFFFFFF0 is -16.
    uint64_t v = 0;
    for (char c : text.sliced(2)) {
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return std::nullopt;
      v = v * 16 + uint64_t(digit);
      if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    uint32_t u = uint32_t(v);
    if (negative) u = 0u - u;
    return int32_t(u);
  }
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return int32_t(v);
}

QString DecodeValue(QByteArrayView value) {
  const qsizetype nul = value.indexOf('\0');
  if (nul >= 0) value = value.first(nul);
  if (value.size() > kValueBytes) value = value.first(kValueBytes);
  return CutText(Decode(value), kValueBound);
}

QByteArray Local(const QString& path) { return QFile::encodeName(path); }

QString ErrorText(const QString& path) { return QStringLiteral("Unable to write to ") + path; }

bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) { Parse(); }

TIniFile::~TIniFile() = default;

TIniFile::DiskIdentity TIniFile::IdentityOf(const struct stat& st) {
  return {true,
          uint64_t(st.st_dev),
          uint64_t(st.st_ino),
          int64_t(st.st_size),
          int64_t(st.st_mtim.tv_sec),
          int64_t(st.st_mtim.tv_nsec),
          int64_t(st.st_ctim.tv_sec),
          int64_t(st.st_ctim.tv_nsec)};
}

void TIniFile::Refresh() {
  DiskIdentity now;
  struct stat st {};
  if (::stat(Local(fileName_).constData(), &st) == 0) now = IdentityOf(st);
  if (now == identity_ && !unreadable_) return;
  if (!now.exists) {
    identity_ = now;
    unreadable_ = false;
    disk_.clear();
    Parse();
    return;
  }
  Load();
}

void TIniFile::Load() {
  sections_.clear();
  disk_.clear();
  identity_ = {};
  unreadable_ = false;
  ++loadCount_;
  // Something else in the file's place (a FIFO, a directory) is unreadable.
  struct stat st {};
  const int fd = OpenRegularFile(Local(fileName_), &st);
  if (fd < 0) {
    unreadable_ = errno != ENOENT && errno != ENOTDIR;
    Parse();
    return;
  }
  bool ok = st.st_size <= kMaxFileSize;
  if (ok) {
    identity_ = IdentityOf(st);
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size) + 1);
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      if (bytes.size() + n > kMaxFileSize) {
        ok = false;
        break;
      }
      bytes.append(buffer, n);
    }
    if (ok) disk_ = bytes;
  }
  ::close(fd);
  if (!ok) {
    // Something stands there that we cannot read: read the defaults and
    // refuse to write over it.
    disk_.clear();
    unreadable_ = true;
  }
  Parse();
}

void TIniFile::Parse() {
  SectionsChanged();
  sections_.clear();
  renamedHeaders_.clear();
  sections_.emplace_back();
  eol_ = QByteArrayLiteral("\n");
  bool eolSeen = false;
  const char* d = disk_.constData();
  const qsizetype n = disk_.size();
  qsizetype pos = 0;
  while (pos < n) {
    qsizetype e = pos;
    while (e < n && !IsLineEnd(d[e])) ++e;
    qsizetype next = e;
    if (e < n) next = (d[e] == '\r' && e + 1 < n && d[e + 1] == '\n') ? e + 2 : e + 1;
    if (!eolSeen && e < n) {
      eol_ = QByteArray(d + e, next - e);
      eolSeen = true;
    }
    const LineInfo info =
        Classify(QByteArrayView(d + pos, e - pos), Item::Blank, Item::Inert, Item::Header, Item::Key);
    std::vector<Item>& items = sections_.back().items;
    if ((info.kind == Item::Blank || info.kind == Item::Inert) && !items.empty() &&
        items.back().kind == info.kind) {
      // Runs of blank lines, and of comments, stay one piece each.
      Item& run = items.back();
      run.bytes = QByteArray::fromRawData(run.bytes.constData(), d + next - run.bytes.constData());
    } else {
      Item item;
      item.bytes = QByteArray::fromRawData(d + pos, next - pos);
      item.kind = info.kind;
      item.eolLength = uint8_t(next - e);
      if (info.kind == Item::Header || info.kind == Item::Key) item.hash = FoldHash(info.name);
      if (info.kind == Item::Header) sections_.emplace_back();
      sections_.back().items.push_back(std::move(item));
    }
    pos = next;
  }
}

namespace {

QByteArrayView Content(const QByteArray& bytes, uint8_t eolLength) {
  return QByteArrayView(bytes).first(bytes.size() - eolLength);
}

QByteArrayView ItemName(const QByteArray& bytes, uint8_t eolLength) {
  return Classify(Content(bytes, eolLength), 0, 1, 2, 3).name;
}

}  // namespace

QByteArrayView TIniFile::ValueOf(const Item& item) {
  const QByteArrayView content = Content(item.bytes, item.eolLength);
  return content.sliced(Find(content, '=') + 1);
}

template <class Visit>
int TIniFile::ForEachSectionHashed(uint32_t hash, Visit visit) const {
  // The high bits of the hash spread over the table (Fibonacci hashing).
  const auto place = [](uint32_t h, int bits) { return size_t((h * 0x9E3779B1u) >> (32 - bits)); };
  if (!sectionsByHashValid_) {
    int bits = 2;
    while ((size_t(1) << bits) < 2 * sections_.size()) ++bits;
    const size_t mask = (size_t(1) << bits) - 1;
    // Placed in file order, so that a probe meets the sections of one hash in file order.
    sectionsByHash_.assign(mask + 1, {0, 0});
    for (size_t i = 1; i < sections_.size(); ++i) {
      const uint32_t h = sections_[i].items.front().hash;
      size_t at = place(h, bits);
      while (sectionsByHash_[at].second != 0) at = (at + 1) & mask;
      sectionsByHash_[at] = {h, int(i)};
    }
    sectionsByHashValid_ = true;
  }
  const int bits = std::countr_zero(sectionsByHash_.size());
  const size_t mask = sectionsByHash_.size() - 1;
  for (size_t at = place(hash, bits); sectionsByHash_[at].second != 0; at = (at + 1) & mask) {
    const auto [h, s] = sectionsByHash_[at];
    if (h == hash && visit(s)) return s;
  }
  return -1;
}

int TIniFile::FindSection(QByteArrayView name, uint32_t hash) const {
  return ForEachSectionHashed(hash, [&](int s) {
    const Item& header = sections_[size_t(s)].items.front();
    return SameName(ItemName(header.bytes, header.eolLength), name);
  });
}

void TIniFile::SectionsChanged() {
  cachedSectionIndex_ = -1;
  sectionsByHashValid_ = false;
}

int TIniFile::FindKey(const Section& section, QByteArrayView name, uint32_t hash) const {
  for (size_t i = 0; i < section.items.size(); ++i) {
    const Item& item = section.items[i];
    if (item.kind == Item::Key && item.hash == hash && SameName(ItemName(item.bytes, item.eolLength), name))
      return int(i);
  }
  return -1;
}

int TIniFile::SectionIndex(const QString& section) {
  // An operation works on one section for many keys in a row.
  if (cachedSectionIndex_ >= 0 && section == cachedSection_) return cachedSectionIndex_;
  const TLookupName name(section);
  if (name.bytes().isEmpty()) return -1;
  const int s = FindSection(name.bytes(), FoldHash(name.bytes()));
  if (s >= 0) {
    cachedSection_ = section;
    cachedSectionIndex_ = s;
  }
  return s;
}

const TIniFile::Item* TIniFile::FindKeyItem(const QString& section, const QString& ident) {
  if (batchDepth_ == 0) Refresh();
  const int s = SectionIndex(section);
  if (s < 0) return nullptr;
  const TLookupName key(ident);
  if (key.bytes().isEmpty()) return nullptr;
  const int k = FindKey(sections_[size_t(s)], key.bytes(), FoldHash(key.bytes()));
  return k < 0 ? nullptr : &sections_[size_t(s)].items[size_t(k)];
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) {
  const Item* item = FindKeyItem(section, ident);
  if (item == nullptr) return defaultValue;
  return DecodeValue(ValueOf(*item));
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& ident, int32_t defaultValue) {
  const Item* item = FindKeyItem(section, ident);
  if (item == nullptr) return defaultValue;
  QByteArrayView value = ValueOf(*item);
  const qsizetype nul = value.indexOf('\0');
  if (nul >= 0) value = value.first(nul);
  return ParseInteger(value).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

template <class Visit>
void TIniFile::ForEachListed(const QString& section, Visit visit) {
  if (batchDepth_ == 0) Refresh();
  const int s = SectionIndex(section);
  if (s < 0) return;
  const std::vector<Item>& items = sections_[size_t(s)].items;
  // Duplicates are told by the hash of their folded name first; a big
  // section gets a hash table, a usual one a short list.
  std::vector<std::pair<uint32_t, QByteArrayView>> few;
  std::unordered_multimap<uint32_t, QByteArrayView> many;
  const bool big = items.size() > 64;
  for (const Item& item : items) {
    if (item.kind != Item::Key) continue;
    const QByteArrayView name = ItemName(item.bytes, item.eolLength);
    bool duplicate = false;
    if (big) {
      const auto [from, to] = many.equal_range(item.hash);
      for (auto it = from; it != to && !duplicate; ++it) duplicate = SameName(it->second, name);
      if (!duplicate) many.emplace(item.hash, name);
    } else {
      for (const auto& [hash, other] : few)
        duplicate = duplicate || (hash == item.hash && SameName(other, name));
      if (!duplicate) few.emplace_back(item.hash, name);
    }
    if (duplicate) continue;
    // Only what a read by that name can find: no empty values, no names
    // beyond the name bound or that do not survive decoding.
    const QByteArrayView value = ValueOf(item);
    if (value.isEmpty() || value.front() == '\0') continue;
    if (name.isEmpty() || name.contains('\0') || !name.isValidUtf8()) continue;
    const QString text = Decode(name);
    if (CutText(text, kNameBound).size() != text.size()) continue;
    visit(text, value);
  }
}

QStringList TIniFile::ReadSection(const QString& section) {
  QStringList names;
  ForEachListed(section, [&](const QString& name, QByteArrayView) { names.append(name); });
  return names;
}

QList<QPair<QString, QString>> TIniFile::ReadSectionValues(const QString& section) {
  QList<QPair<QString, QString>> pairs;
  ForEachListed(section, [&](const QString& name, QByteArrayView value) {
    pairs.append({name, DecodeValue(value)});
  });
  return pairs;
}

namespace {

void EnsureLineEnd(QByteArray& bytes, uint8_t& eolLength, const QByteArray& eol) {
  if (bytes.isEmpty() || IsLineEnd(bytes.back())) return;
  bytes.append(eol);
  eolLength = uint8_t(eol.size());
}

QByteArray KeyLine(QByteArrayView prefix, QByteArrayView value, QByteArrayView eol, bool equals = false) {
  QByteArray line;
  line.reserve(prefix.size() + 1 + value.size() + eol.size());
  line.append(prefix);
  if (equals) line.append('=');
  line.append(value).append(eol);
  return line;
}

}  // namespace

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  TIniBatch batch(*this);
  if (unreadable_) throw EPlatformError(ErrorText(fileName_));
  const QByteArray keyName = RequestName(ident);
  int s = keyName.isEmpty() ? -1 : SectionIndex(section);
  const QByteArray sectionName = s < 0 ? RequestName(section) : QByteArray();
  if (keyName.isEmpty() || (s < 0 && sectionName.isEmpty())) {
    batch.Commit();
    return;
  }
  if (!KeyNameWritable(keyName) || (s < 0 && !SectionNameWritable(sectionName)))
    throw EPlatformError(ErrorText(fileName_));
  const QByteArray bytesValue = Flatten(value).toUtf8();
  const uint32_t keyHash = FoldHash(keyName);

  Item line;
  line.kind = Item::Key;
  line.hash = keyHash;
  line.eolLength = uint8_t(eol_.size());

  if (s < 0) {
    // A new section at the end of the file, after a blank line.
    Section* last = &sections_.back();
    if (sections_.size() > 1 || !last->items.empty()) {
      Item& tail = last->items.back();
      EnsureLineEnd(tail.bytes, tail.eolLength, eol_);
      if (tail.kind != Item::Blank) {
        Item blank;
        blank.bytes = eol_;
        last->items.push_back(std::move(blank));
      }
    }
    Section fresh;
    fresh.items.reserve(8);
    Item header;
    header.kind = Item::Header;
    header.hash = FoldHash(sectionName);
    header.bytes = '[' + sectionName + ']' + eol_;
    header.eolLength = uint8_t(eol_.size());
    fresh.items.push_back(std::move(header));
    line.bytes = KeyLine(keyName, bytesValue, eol_, true);
    fresh.items.push_back(std::move(line));
    sections_.push_back(std::move(fresh));
    SectionsChanged();
    batchChanged_ = true;
  } else {
    std::vector<Item>& items = sections_[size_t(s)].items;
    const int k = FindKey(sections_[size_t(s)], keyName, keyHash);
    if (k >= 0) {
      // Replaced where it stands: the name as written, the new value, the same line end.
      Item& existing = items[size_t(k)];
      const QByteArrayView old = ValueOf(existing);
      if (old != QByteArrayView(bytesValue)) {
        const QByteArrayView all(existing.bytes);
        const qsizetype valueAt = old.data() - all.data();
        existing.bytes = KeyLine(all.first(valueAt), bytesValue, all.sliced(valueAt + old.size()));
        batchChanged_ = true;
      }
    } else {
      // After the last non-blank line of the section.
      size_t at = items.size();
      while (at > 1 && items[at - 1].kind == Item::Blank) --at;
      Item& before = items[at - 1];
      EnsureLineEnd(before.bytes, before.eolLength, eol_);
      line.bytes = KeyLine(keyName, bytesValue, eol_, true);
      items.insert(items.begin() + qsizetype(at), std::move(line));
      batchChanged_ = true;
    }
  }
  batch.Commit();
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int32_t value) {
  WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
  TIniBatch batch(*this);
  if (unreadable_) throw EPlatformError(ErrorText(fileName_));
  const QByteArray keyName = RequestName(ident);
  const int s = keyName.isEmpty() ? -1 : SectionIndex(section);
  if (s >= 0) {
    Section& found = sections_[size_t(s)];
    const uint32_t hash = FoldHash(keyName);
    for (int k = FindKey(found, keyName, hash); k >= 0; k = FindKey(found, keyName, hash)) {
      found.items.erase(found.items.begin() + k);
      batchChanged_ = true;
    }
  }
  batch.Commit();
}

void TIniFile::EraseSection(const QString& section) {
  TIniBatch batch(*this);
  if (unreadable_) throw EPlatformError(ErrorText(fileName_));
  const QByteArray name = RequestName(section);
  if (!name.isEmpty()) {
    const uint32_t hash = FoldHash(name);
    for (size_t i = sections_.size(); i-- > 1;) {
      const Item& header = sections_[i].items.front();
      if (header.hash == hash && SameName(ItemName(header.bytes, header.eolLength), name)) {
        sections_.erase(sections_.begin() + qsizetype(i));
        SectionsChanged();
        batchChanged_ = true;
      }
    }
  }
  batch.Commit();
}

void TIniFile::RenameSections(const QList<QPair<QStringView, QStringView>>& renames) {
  TIniBatch batch(*this);
  if (unreadable_) throw EPlatformError(ErrorText(fileName_));
  // Every name as asked for, one after the other in one buffer: a reorder of
  // every entry names each section twice.
  struct Name {
    uint32_t hash;
    qsizetype at, size;
  };
  QByteArray text;
  qsizetype chars = 0;
  for (const auto& [from, to] : renames) chars += from.size() + to.size();
  text.reserve(chars);
  const auto bytesOf = [&text](const Name& name) {
    return QByteArrayView(text.constData() + name.at, name.size);
  };
  const auto request = [&text](QStringView name) {
    const qsizetype at = text.size();
    AppendRequestName(text, name);
    return Name{0, at, text.size() - at};
  };
  std::vector<Name> names;  // each pair's from, then its to
  names.reserve(2 * size_t(renames.size()));
  for (const auto& [from, to] : renames) {
    Name fromName = request(from);
    Name toName = request(to);
    if (fromName.size == 0 || toName.size == 0) {
      text.truncate(fromName.at);
      continue;
    }
    if (!SectionNameWritable(bytesOf(toName))) throw EPlatformError(ErrorText(fileName_));
    fromName.hash = FoldHash(bytesOf(fromName));
    toName.hash = FoldHash(bytesOf(toName));
    names.push_back(fromName);
    names.push_back(toName);
  }
  struct Rename {
    int index;
    Name to;
  };
  std::vector<Rename> found;
  found.reserve(names.size() / 2);
  for (size_t i = 0; i < names.size(); i += 2) {
    const int s = FindSection(bytesOf(names[i]), names[i].hash);
    if (s >= 0) found.push_back({s, names[i + 1]});
  }
  enum Fate : uint8_t { Kept, Renamed, Dropped };
  std::vector<uint8_t> fate(sections_.size(), Kept);
  for (const Rename& r : found) fate[size_t(r.index)] = Renamed;
  // What is left under one of the names would hide a renamed section or
  // stand in for one that was not there.
  for (const Name& name : names) {
    ForEachSectionHashed(name.hash, [&](int s) {
      const Item& header = sections_[size_t(s)].items.front();
      if (fate[size_t(s)] == Kept && SameName(ItemName(header.bytes, header.eolLength), bytesOf(name)))
        fate[size_t(s)] = Dropped;
      return false;
    });
  }
  // The new header lines go into one buffer, each at most its old line and
  // its new name long.
  qsizetype bound = 0;
  for (const Rename& r : found) bound += sections_[size_t(r.index)].items.front().bytes.size() + r.to.size;
  char* out = found.empty() ? nullptr : renamedHeaders_.emplace_back(bound, Qt::Uninitialized).data();
  for (const Rename& r : found) {
    Item& header = sections_[size_t(r.index)].items.front();
    const QByteArrayView name = ItemName(header.bytes, header.eolLength);
    const QByteArrayView to = bytesOf(r.to);
    const QByteArrayView before = QByteArrayView(header.bytes).first(name.data() - header.bytes.constData());
    const QByteArrayView rest = QByteArrayView(header.bytes).sliced(before.size() + name.size());
    char* const line = out;
    out = std::copy(before.begin(), before.end(), out);
    out = std::copy(to.begin(), to.end(), out);
    out = std::copy(rest.begin(), rest.end(), out);
    header.bytes = QByteArray::fromRawData(line, out - line);
    header.hash = r.to.hash;
    batchChanged_ = true;
  }
  size_t kept = 1;
  for (size_t i = 1; i < sections_.size(); ++i) {
    if (fate[i] == Dropped) {
      batchChanged_ = true;
      continue;
    }
    if (kept != i) sections_[kept] = std::move(sections_[i]);
    ++kept;
  }
  sections_.resize(kept);
  SectionsChanged();
  batch.Commit();
}

bool TIniFile::SectionExists(const QString& section) {
  if (batchDepth_ == 0) Refresh();
  return SectionIndex(section) >= 0;
}

QStringList TIniFile::ReadSections() {
  if (batchDepth_ == 0) Refresh();
  QStringList names;
  for (size_t i = 1; i < sections_.size(); ++i) {
    const Item& header = sections_[i].items.front();
    names.append(Decode(ItemName(header.bytes, header.eolLength)));
  }
  return names;
}

namespace {

QString TemporaryPrefix(const QFileInfo& target) {
  return QStringLiteral(".") + target.fileName() + QLatin1Char('.');
}

// ".<name>.<hex>.tmp", as Store makes them.
bool IsTemporaryName(const QString& name, const QString& prefix) {
  if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".tmp"))) return false;
  const QStringView hex = QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - 4);
  return !hex.isEmpty() && hex.size() <= 16 && std::all_of(hex.begin(), hex.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
  });
}

// The rename needs only the directory: a file that may not be written
// (read-only, or not ours to write) must be refused by its mode. Root passes
// the access test, so the mode counts too.
bool MayWriteFile(const QByteArray& localTarget, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
         ::faccessat(AT_FDCWD, localTarget.constData(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

bool TIniFile::CanReplace() const {
  const QString target = ReplacedFile(fileName_);
  if (target.isEmpty()) return false;
  const QByteArray local = Local(target);
  struct stat st {};
  return ::stat(local.constData(), &st) == 0 && S_ISREG(st.st_mode) && MayWriteFile(local, st) &&
         IsWritableDirectory(QFileInfo(target).path());
}

bool TIniFile::SeedFrom(const QString& source) {
  struct stat st {};
  if (::lstat(Local(fileName_).constData(), &st) == 0) return false;
  TIniFile from(source);
  from.Refresh();
  if (!from.identity_.exists || from.unreadable_) return false;
  disk_ = from.disk_;
  identity_ = {};
  unreadable_ = false;
  Parse();
  try {
    Store();
  } catch (const EPlatformError&) {
    disk_.clear();
    Parse();
    throw;
  }
  return true;
}

int TIniFile::RemoveStaleTemporaries(int64_t minAgeSec) const {
  const QString target = ReplacedFile(fileName_);
  if (target.isEmpty()) return 0;
  const QFileInfo info(target);
  const QString prefix = TemporaryPrefix(info);
  const QString dir = info.path();
  // The folder may hold many other files (the programs beside the program):
  // names are matched as bytes, and only ours are looked at more closely.
  const QByteArray localPrefix = Local(prefix);
  QStringList names;
  if (DIR* entries = ::opendir(Local(dir).constData())) {
    while (const dirent* entry = ::readdir(entries)) {
      const QByteArrayView name(entry->d_name);
      if (name.startsWith(localPrefix) && name.endsWith(".tmp")) names << QFile::decodeName(entry->d_name);
    }
    ::closedir(entries);
  }
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  int removed = 0;
  for (const QString& name : names) {
    if (!IsTemporaryName(name, prefix)) continue;
    const QByteArray path = Local(dir + QLatin1Char('/') + name);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (int64_t(now.tv_sec) - int64_t(st.st_mtim.tv_sec) < minAgeSec) continue;
    if (::unlink(path.constData()) == 0) ++removed;
  }
  return removed;
}

QByteArray TIniFile::Serialize() const {
  qsizetype total = 0;
  for (const Section& section : sections_)
    for (const Item& item : section.items) total += item.bytes.size();
  // Copied into place, and lines that follow each other where they were read
  // in one piece: an append per line costs more than the copy itself.
  QByteArray out(total, Qt::Uninitialized);
  char* at = out.data();
  const char* run = nullptr;
  qsizetype runSize = 0;
  for (const Section& section : sections_)
    for (const Item& item : section.items) {
      if (run != nullptr && item.bytes.constData() == run + runSize) {
        runSize += item.bytes.size();
        continue;
      }
      if (runSize > 0) std::memcpy(at, run, size_t(runSize));
      at += runSize;
      run = item.bytes.constData();
      runSize = item.bytes.size();
    }
  if (runSize > 0) std::memcpy(at, run, size_t(runSize));
  return out;
}

void TIniFile::Revert() { Parse(); }

void TIniFile::Store() {
  const QByteArray bytes = Serialize();
  // Through a symbolic link, the file it names is the one replaced; a link
  // that leads nowhere is the user's, and replacing it by a plain file would
  // lose what it was meant to point at.
  const QString target = ReplacedFile(fileName_);
  if (target.isEmpty()) throw EPlatformError(ErrorText(fileName_));
  const QFileInfo info(target);
  const QString dir = info.path();
  const QByteArray localTarget = Local(target);

  struct stat old {};
  const bool exists = ::stat(localTarget.constData(), &old) == 0;
  if (exists && !MayWriteFile(localTarget, old)) throw EPlatformError(ErrorText(fileName_));

  int fd = -1;
  QByteArray temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = Local(dir + QLatin1Char('/') + TemporaryPrefix(info) +
                 QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".tmp"));
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw EPlatformError(ErrorText(fileName_));

  if (exists) {
    // The replacement keeps the permission bits (and, where we may, the owner).
    ::fchmod(fd, old.st_mode & 07777);
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not ours to give away; the file stays readable by its owner through its mode.
      }
    }
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.constData(), localTarget.constData()) == 0;
  if (!ok) {
    ::unlink(temp.constData());
    throw EPlatformError(ErrorText(fileName_));
  }
  // The rename itself must reach the disk too.
  const int dirFd = ::open(Local(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  ++replaceCount_;
  unreadable_ = false;
  identity_ = {};
  struct stat st {};
  if (::stat(Local(fileName_).constData(), &st) == 0) identity_ = IdentityOf(st);
  // The lines as they stand are what was written: no need to parse it again.
  if (!Rebase(bytes)) {
    disk_ = bytes;
    Parse();
  }
}

bool TIniFile::Rebase(const QByteArray& bytes) {
  // Lines from the last parse stand as they were read, and a renamed header
  // is a header that read right with another name that may be written; only
  // the other lines written since are checked to read back as what they were
  // written as. The items are pointed into the new bytes on the way.
  const QByteArray parsed = std::exchange(disk_, bytes);
  const std::vector<QByteArray> renamed = std::move(renamedHeaders_);
  renamedHeaders_.clear();
  const auto in = [](const char* at, const QByteArray& lines) {
    return at >= lines.constData() && at < lines.constData() + lines.size();
  };
  const char* const d = disk_.constData();
  qsizetype offset = 0;
  const Item* previous = nullptr;
  for (size_t s = 0; s < sections_.size(); ++s) {
    std::vector<Item>& items = sections_[s].items;
    for (size_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      const qsizetype size = item.bytes.size();
      if (size == 0 || size > disk_.size() - offset || (item.kind == Item::Header) != (s > 0 && i == 0))
        return false;
      const char* at = item.bytes.constData();
      if (!in(at, parsed) && !(item.kind == Item::Header &&
                               std::any_of(renamed.begin(), renamed.end(),
                                           [&](const QByteArray& lines) { return in(at, lines); }))) {
        if (item.kind == Item::Blank || item.kind == Item::Inert) {
          if (item.bytes != eol_) return false;
        } else {
          const QByteArrayView content = Content(item.bytes, item.eolLength);
          if (Find(content, '\n') >= 0 || Find(content, '\r') >= 0) return false;
          const LineInfo info = Classify(content, Item::Blank, Item::Inert, Item::Header, Item::Key);
          if (info.kind != item.kind || FoldHash(info.name) != item.hash) return false;
        }
      }
      // Neighbours that a parse would read as one line, or as one run.
      if (previous != nullptr) {
        const char last = previous->bytes.back();
        if (!IsLineEnd(last) || (last == '\r' && item.bytes.front() == '\n')) return false;
        if ((item.kind == Item::Blank || item.kind == Item::Inert) && item.kind == previous->kind)
          return false;
      }
      item.bytes = QByteArray::fromRawData(d + offset, size);
      offset += size;
      previous = &item;
    }
  }
  // The file's line end is its first one, as a parse finds it.
  eol_ = QByteArrayLiteral("\n");
  for (qsizetype p = 0; p < disk_.size(); ++p) {
    if (IsLineEnd(d[p])) {
      eol_ = QByteArray(d + p, d[p] == '\r' && p + 1 < disk_.size() && d[p + 1] == '\n' ? 2 : 1);
      break;
    }
  }
  return offset == disk_.size();
}

TIniBatch::TIniBatch(TIniFile& file) : file_(file) {
  if (file_.batchDepth_ == 0) {
    file_.Refresh();
    file_.batchChanged_ = false;
    file_.batchAbandoned_ = false;
  }
  ++file_.batchDepth_;
}

TIniBatch::~TIniBatch() {
  if (done_) return;
  if (file_.batchDepth_ == 1) {
    if (file_.batchChanged_) file_.Revert();
    file_.batchChanged_ = false;
    file_.batchAbandoned_ = false;
  } else {
    file_.batchAbandoned_ = true;
  }
  --file_.batchDepth_;
}

void TIniBatch::Commit() {
  if (done_) return;
  done_ = true;
  if (file_.batchDepth_ > 1) {
    --file_.batchDepth_;
    return;
  }
  file_.batchDepth_ = 0;
  const bool changed = file_.batchChanged_;
  const bool abandoned = file_.batchAbandoned_;
  file_.batchChanged_ = false;
  file_.batchAbandoned_ = false;
  if (abandoned) {
    if (changed) file_.Revert();
    throw EPlatformError(ErrorText(file_.fileName_));
  }
  if (!changed) return;
  try {
    file_.Store();
  } catch (...) {
    file_.Revert();
    throw;
  }
}
