#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <utility>
#include <vector>

struct stat;

// A profile (INI) file: sections in square brackets, "key=value" lines.
//
// Reading: names are matched without regard to letter case, blanks around a
// name are not part of it, names are used up to 127 characters, a value is
// everything after the first "=" up to the line end exactly as written (cut
// at 255 characters, and at a NUL byte). Lines starting with ";" are comments;
// a line without "=" is kept but cannot be read. Of two sections (or two keys
// of a section) with the same name, the first counts. LF, CR LF and a lone CR
// all end a line. Empty section or key names read the default and write nothing.
//
// Writing: a key is replaced where it stands, a new key goes after the last
// non-blank line of its section, a new section at the end of the file. Every
// other byte of the file stays as it was, line ends included. A CR, LF or NUL
// inside a written name or value is written as a blank, and a name that would
// not read back as itself is refused (a section name holding "]"; a key name
// holding "=" or starting with "[" or ";"), so nothing written can add lines,
// keys or sections. Each write (or each batch of writes, see TIniBatch)
// replaces the file atomically: a temporary file beside it is written, flushed
// to disk and renamed over it, keeping its permission bits. A file we may not
// write to (read-only, or another user's) is not replaced, nor is a symbolic
// link that leads nowhere (dangling, a loop, a target out of reach); a link
// that resolves is written through. A write that cannot be done raises
// EPlatformError("Unable to write to " + path) and leaves the file as it was.
//
// The file is held as bytes and read again only when it changed on disk (size,
// times or inode), so a change made by another program is taken up at the next
// read or write.
class TIniFile {
 public:
  explicit TIniFile(const QString& fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const QString& FileName() const { return fileName_; }

  QString ReadString(const QString& section, const QString& ident, const QString& defaultValue);
  void WriteString(const QString& section, const QString& ident, const QString& value);
  // Decimal, or hexadecimal after "0x" (any case); the default for a missing
  // key, an empty value or a text that is no 32-bit integer.
  int32_t ReadInteger(const QString& section, const QString& ident, int32_t defaultValue);
  void WriteInteger(const QString& section, const QString& ident, int32_t value);
  // Any non-zero integer is true; written as "1" or "0".
  bool ReadBool(const QString& section, const QString& ident, bool defaultValue);
  void WriteBool(const QString& section, const QString& ident, bool value);
  // Removes the key from the section that counts (the first of that name),
  // with any later lines of the same name, so that it then reads as missing.
  void DeleteKey(const QString& section, const QString& ident);
  // Removes every section of that name with all its lines.
  void EraseSection(const QString& section);
  // Renames sections all at once, so the pairs may swap names: the section
  // that reads as `from` (the first of that name) is called `to` from then
  // on, where it stands, with every line it holds (comments and keys with
  // empty values too). Every other section named like a `from` or a `to` is
  // removed, so that each `to` afterwards reads as its `from` read before.
  // A renamed section counts as written even when its name stays.
  void RenameSections(const QList<QPair<QStringView, QStringView>>& renames);
  // Whether a section of that name stands in the file.
  bool SectionExists(const QString& section);
  // The names of the sections in file order, each as often as it stands.
  QStringList ReadSections();
  // The key names of the section in file order; a key whose value is empty is
  // left out.
  QStringList ReadSection(const QString& section);
  // The same listing with each key's value as ReadString reads it.
  QList<QPair<QString, QString>> ReadSectionValues(const QString& section);

  // Removes what interrupted writes of this file left behind: the hidden
  // temporary files beside it (beside the file a link leads to) that are
  // ours, regular, and older than `minAgeSec` seconds, so that a write in
  // progress elsewhere keeps its file. Returns how many went.
  int RemoveStaleTemporaries(int64_t minAgeSec) const;

  // True when the file exists and a write would replace it: the file (or
  // the file its link names) is a regular file we may write, in a directory
  // we may write.
  bool CanReplace() const;

  // While the file does not exist, makes it a copy of `source` (read as this
  // class reads, written as it writes). False when it exists already or
  // `source` cannot be read; raises EPlatformError when the copy cannot be
  // written.
  bool SeedFrom(const QString& source);

  // How often the file's bytes were read from disk, and how often the file was
  // replaced by a write: for benchmarks and tests.
  uint64_t LoadCount() const { return loadCount_; }
  uint64_t ReplaceCount() const { return replaceCount_; }

 private:
  friend class TIniBatch;

  // One line of the file, or a run of blank lines, or a run of comments and
  // other lines that cannot be read. Bytes include the line end(s).
  struct Item {
    enum Kind : uint8_t { Blank, Inert, Header, Key };
    QByteArray bytes;
    uint32_t hash = 0;  // of the folded name, for Header and Key
    uint8_t kind = Blank;
    uint8_t eolLength = 0;  // length of the line end of a Header or Key line
  };
  struct Section {
    std::vector<Item> items;  // items[0] is the header, except for the leading part
  };
  struct DiskIdentity {
    bool exists = false;
    uint64_t device = 0, inode = 0;
    int64_t size = 0, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const DiskIdentity&) const = default;
  };
  // What tells one version of the file from another.
  static DiskIdentity IdentityOf(const struct stat& st);

  void Refresh();
  void Load();
  void Parse();
  // After a replacement: points the items into the bytes written instead of
  // parsing them again; false (the items then undefined) where a parse would
  // read them otherwise.
  bool Rebase(const QByteArray& bytes);
  void Revert();
  void Store();
  QByteArray Serialize() const;

  // Visits the sections whose header has that hash, in file order, until
  // visit(index) returns true; returns that index, or -1.
  template <class Visit>
  int ForEachSectionHashed(uint32_t hash, Visit visit) const;
  int FindSection(QByteArrayView name, uint32_t hash) const;
  // After sections were added, removed or renamed.
  void SectionsChanged();
  int FindKey(const Section& section, QByteArrayView name, uint32_t hash) const;
  int SectionIndex(const QString& section);
  const Item* FindKeyItem(const QString& section, const QString& ident);
  static QByteArrayView ValueOf(const Item& item);
  template <class Visit>
  void ForEachListed(const QString& section, Visit visit);

  QString fileName_;
  QByteArray disk_;  // the file's bytes as last read or written; items may point into it
  DiskIdentity identity_;
  bool unreadable_ = false;  // the file exists but could not be read: never overwrite it
  std::vector<Section> sections_;
  // The header lines that renames put together since the last parse, one
  // buffer per rename: the headers point into these until they point into the
  // bytes written, or the file is parsed again.
  std::vector<QByteArray> renamedHeaders_;
  QByteArray eol_ = QByteArrayLiteral("\n");  // the file's line end, for lines we add
  // The section found last, as the caller named it.
  QString cachedSection_;
  int cachedSectionIndex_ = -1;
  // Every section's header hash with its index, placed by the hash (open
  // addressing, at most half full; index 0, the leading part, marks a free
  // place), made when first needed after the sections changed: a lookup by
  // name then costs no scan.
  mutable std::vector<std::pair<uint32_t, int>> sectionsByHash_;
  mutable bool sectionsByHashValid_ = false;
  int batchDepth_ = 0;
  bool batchChanged_ = false;
  bool batchAbandoned_ = false;
  uint64_t loadCount_ = 0;
  uint64_t replaceCount_ = 0;
};

// Groups the writes of one operation into one replacement of the file. Commit()
// writes them; a batch destroyed without Commit() is abandoned and the file's
// view reverts to what the file holds. A batch begun inside another joins it:
// only the outermost commit writes, and an abandoned inner batch makes the
// outer Commit() raise EPlatformError without writing.
class TIniBatch {
 public:
  explicit TIniBatch(TIniFile& file);
  ~TIniBatch();
  TIniBatch(const TIniBatch&) = delete;
  TIniBatch& operator=(const TIniBatch&) = delete;

  void Commit();

 private:
  TIniFile& file_;
  bool done_ = false;
};
