#pragma once

// The directory service: find-first / find-next over "dir/mask", and the
// pieces a recursive file search is built from.
//
// Masks hold "*" (any run of characters) and "?" (one character); letter case
// is ignored. A mask ending in ".*" also matches a name without any ".", so
// "*.*" matches every name, as the old directory service did.
//
// Symbolic links are listed but never followed into directories: a listing
// reports what a link points to, and marks it as a link so that no search
// descends through it. Unreadable directories yield no entries. "." and ".."
// are never listed.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Attribute bits of an entry and of a search's attribute set.
constexpr uint8_t faReadOnly = 0x01;
constexpr uint8_t faHidden = 0x02;
constexpr uint8_t faSysFile = 0x04;
constexpr uint8_t faVolumeID = 0x08;  // never reported on Linux
constexpr uint8_t faDirectory = 0x10;
constexpr uint8_t faArchive = 0x20;
constexpr uint8_t faAnyFile = 0x3F;

// Results of FindFirst and FindNext.
constexpr int kFindOk = 0;
constexpr int kFindPathNotFound = 3;  // the directory cannot be listed
constexpr int kFindNoMoreFiles = 18;

struct TFindState;

// One entry found. Attr holds faDirectory for a directory (or a link to one)
// and faReadOnly for an entry nobody may write; the other bits have no
// counterpart here and stay clear. Size and Time are those of the entry, or of
// its target for a link; Time is the date and time of the last change in the
// packed DOS form (local time; 0 before 1980).
//
// Name is for showing; RawName is the name as the file system stores it, which
// need not be UTF-8: only RawName names the entry exactly.
struct TSearchRec {
  QString Name;
  QByteArray RawName;
  uint8_t Attr = 0;
  int64_t Size = 0;
  int32_t Time = 0;
  bool Link = false;    // a symbolic link: listed, never to be entered
  bool Broken = false;  // a link that leads nowhere (dangling, or a loop)
  std::shared_ptr<TFindState> FindHandle;
};

// Lists the entries of path's directory part whose names match its file-name
// part. An entry with faDirectory is listed only when attr holds faDirectory;
// every other entry is listed whatever attr holds. Returns kFindOk with the
// first entry in rec, kFindNoMoreFiles when nothing matches, or
// kFindPathNotFound when the directory cannot be read.
int FindFirst(const QString& path, int attr, TSearchRec& rec);

// The next entry of the listing rec came from: kFindOk or kFindNoMoreFiles.
int FindNext(TSearchRec& rec);

// Ends the listing (also done when the last copy of rec goes).
void FindClose(TSearchRec& rec);

// A compiled mask. Matching a plain ASCII name costs no conversion.
class TNameMask {
 public:
  explicit TNameMask(const QString& mask);

  [[nodiscard]] bool Matches(const QString& name) const;
  // name as the file system stores it (UTF-8 bytes).
  [[nodiscard]] bool Matches(const char* name, std::size_t length) const;

 private:
  [[nodiscard]] bool MatchesFolded(const std::u32string& name) const;

  bool all_ = false;      // matches every name
  bool dotStar_ = false;  // ends in ".*": a name without "." may match the rest
  bool ascii_ = false;    // the mask is plain ASCII: bytes can be matched directly
  QByteArray asciiMask_;  // folded to lower case
  std::u32string mask_;   // case-folded
};

// One reading of a directory: the names in the order the file system lists
// them, each with the kind the directory itself gives, so that listing asks
// for no status per entry.
class TDirectoryListing {
 public:
  enum class TKind : uint8_t { File, Directory, Link };

  // dir may end in "/". With noFollow, a dir that is itself a symbolic link
  // gives an empty listing (a search below its start never enters links, even
  // when one appears after the parent was read).
  explicit TDirectoryListing(const QString& dir, bool noFollow = false);
  // dir as the file system's bytes.
  explicit TDirectoryListing(const QByteArray& dir, bool noFollow = false);

  [[nodiscard]] bool Ok() const { return ok_; }
  [[nodiscard]] int Count() const { return static_cast<int>(kinds_.size()); }
  [[nodiscard]] TKind Kind(int i) const { return kinds_[static_cast<std::size_t>(i)]; }
  [[nodiscard]] const char* RawName(int i) const {
    return names_.constData() + offsets_[static_cast<std::size_t>(i)];
  }
  [[nodiscard]] std::size_t RawLength(int i) const {
    return offsets_[static_cast<std::size_t>(i) + 1] - offsets_[static_cast<std::size_t>(i)] - 1;
  }
  [[nodiscard]] QString Name(int i) const;

  // The whole entry: name, attributes, size and time from its status. False
  // when the entry has gone since the directory was read.
  bool Record(int i, TSearchRec& rec) const;

 private:
  QByteArray dir_;    // encoded, ends in "/"
  QByteArray names_;  // every name followed by a zero byte
  std::vector<uint32_t> offsets_{0};
  std::vector<TKind> kinds_;
  bool ok_ = false;
};
