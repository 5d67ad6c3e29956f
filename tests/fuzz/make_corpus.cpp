// Writes the fuzz targets' seed corpora from the same builders the tests use:
// icon files of every depth and PNG images, PE32, PE32+ and NE libraries with
// named and numbered groups, shortcut files with every optional block (ANSI
// and Unicode), and a profile file as the program writes it.
//
//   kd_make_fuzz_corpus <corpus folder> [icon library DLL]
//
// Each file is named gen-*; the hand-made seeds beside them stay as they are.
// scripts/make-fuzz-corpus.sh runs it over tests/fuzz/corpus.

#include "../platform/files/IconsFixtures.h"
#include "app/AppEntries.h"
#include "app/Prefs.h"
#include "app/SharedState.h"
#include "platform/files/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace fixture;

namespace {

// Set once in main from the first argument, before any generator runs; Emit builds every output
// path from it.
QString root;
int written = 0;

// Creates the target's folder if needed and adds the "gen-" prefix itself, so callers pass the
// bare name: "ico" with "big-png.ico" becomes ico/gen-big-png.ico below the root. The first failed
// write ends the process with status 1, so a corpus cut short is not reported as done.
void Emit(const char* target, const QString& name, const QByteArray& bytes) {
  const QString dir = root + QLatin1Char('/') + QLatin1String(target);
  QDir().mkpath(dir);
  if (!Write(dir + QStringLiteral("/gen-") + name, bytes)) {
    std::fprintf(stderr, "cannot write %s/gen-%s\n", target, qPrintable(name));
    std::exit(1);
  }
  ++written;
}

// ---------------------------------------------------------------------------
// Icons

QList<TImg> EveryDepth(int side) {
  // Only the 24-bit bitmap takes the opaque picture; the other six images come from pictures made
  // with holes, so their masks or alpha have something to say.
  const QImage opaque = Solid(side, 0x0000FF);
  const QImage holes = Solid(side, 0xFF0000, true);
  return {Dib(holes, 1),
          Dib(holes, 4),
          Dib(holes, 8),
          Dib(opaque, 24),
          Dib(holes, 32),
          Dib(holes, 32, true),
          Png(Solid(side, 0x00FF00, true))};
}

void Icons() {
  for (const int side : {16, 32, 48}) {
    // The running number keeps names apart where size and depth agree, as for the two 32-bit
    // bitmaps at positions 4 and 5. Three sides, seven images and two forms of each make 42 files
    // here.
    int k = 0;
    for (const TImg& image : EveryDepth(side)) {
      const QString name = QStringLiteral("%1px-%2bpp-%3").arg(side).arg(image.bpp).arg(k++);
      Emit("ico", name + QStringLiteral(".ico"), Ico({image}));
      Emit("ico", name + QStringLiteral(".img"), image.bytes);  // a bare resource image
    }
  }
  // Fourteen images in one directory, so a reader has to choose among both sizes and depths.
  QList<TImg> all = EveryDepth(32);
  all += EveryDepth(16);
  Emit("ico", QStringLiteral("every-depth-two-sizes.ico"), Ico(all));
  // An icon directory entry keeps each side in a single byte, which cannot hold 256 as such, so
  // this size takes a path of its own in a reader.
  Emit("ico", QStringLiteral("big-png.ico"), Ico({Png(Solid(256, 0x123456, true))}));
}

// A group has either a name, with number 0, or an empty name and a number. The number 300 does not
// fit in one byte. Executables picks single groups by position, so a new group belongs at the end.
QList<TGroup> Groups() {
  return {{QStringLiteral("MAINICON"), 0, EveryDepth(32)},
          {QStringLiteral("SMALL"), 0, {Dib(Solid(16, 0xFF0000, true), 4), Png(Solid(16, 0x00FF00))}},
          {QString(), 1, {Dib(Solid(32, 0x0000FF), 8), Dib(Solid(48, 0xFFFFFF, true), 32)}},
          {QString(), 7, {Png(Solid(32, 0x808080, true))}},
          {QString(), 300, {Dib(Solid(32, 0x000000, true), 1)}}};
}

void Executables(const QString& iconLibrary) {
  const QList<TGroup> groups = Groups();
  Emit("pe", QStringLiteral("pe32-groups.dll"), Pe(groups));
  Emit("pe", QStringLiteral("pe32plus-groups.dll"), Pe(groups, true));
  // Files with one group reach the named and the numbered lookup separately: groups[2] is number
  // 1, groups[0] is MAINICON. The NE files below do the same with number 7 and SMALL.
  Emit("pe", QStringLiteral("pe32-one-numbered.dll"), Pe({groups[2]}));
  Emit("pe", QStringLiteral("pe32plus-one-named.dll"), Pe({groups[0]}, true));
  Emit("ne", QStringLiteral("ne-groups.exe"), Ne(groups));
  Emit("ne", QStringLiteral("ne-one-numbered.dll"), Ne({groups[3]}));
  Emit("ne", QStringLiteral("ne-one-named.dll"), Ne({groups[1]}));
  if (!iconLibrary.isEmpty()) {
    QFile library(iconLibrary);
    // The real library is an optional extra: if it cannot be opened, no seed is written for it and
    // the run goes on.
    if (library.open(QIODevice::ReadOnly)) Emit("pe", QStringLiteral("kdicolib.dll"), library.readAll());
  }
}

// ---------------------------------------------------------------------------
// Shortcut files: the header, then the optional blocks its flags announce.

enum : uint32_t {
  // Bits of the header's flags field. The first seven each announce one block; kIsUnicode adds
  // none and only changes how Text stores its characters.
  kHasIdList = 0x01,
  kHasLinkInfo = 0x02,
  kHasName = 0x04,
  kHasRelativePath = 0x08,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
};

// The first field is the header's own length: 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 + 2 + 10 = 76 bytes,
// or 0x4C. Adding or resizing a field breaks that sum.
QByteArray Header(uint32_t flags) {
  QByteArray b;
  Add32(b, 0x4C);
  b.append(QByteArray::fromHex("0114020000000000c000000000000046"));
  Add32(b, flags);
  Add32(b, 0x20);                    // archive
  b.append(QByteArray(24, '\x01'));  // three file times
  Add32(b, 12345);                   // size
  Add32(b, 0);                       // icon index
  Add32(b, 1);                       // show normal
  Add16(b, 0);
  b.append(QByteArray(10, '\0'));
  return b;
}

QByteArray IdList() {
  QByteArray items;
  const auto item = [&](const QByteArray& data) {
    // An item's size counts its own two bytes: the drive item has 4 + 19 = 23 bytes of data and is
    // stored with size 25.
    Add16(items, uint16_t(data.size() + 2));
    items.append(data);
  };
  item(QByteArray::fromHex("1f50e04fd020ea3a6910a2d808002b30309d"));  // "My Computer"
  item(QByteArray("/C:\\", 4) + QByteArray(19, '\0'));
  // The length is given because the data holds zero bytes; without it the array would end at the
  // first one.
  item(QByteArray("\x31\0\0\0\0\0\0\0\0\0\x10\0APPS\0\0", 18));
  item(QByteArray("\x32\0\x39\x30\0\0\0\0\0\0\x20\0MAIL.EXE\0\0", 22));
  QByteArray b;
  // The list's size covers the items and the two-byte zero that ends them, but not itself: 20 + 25
  // + 20 + 24 = 89, plus 2, gives 91.
  Add16(b, uint16_t(items.size() + 2));
  b.append(items);
  Add16(b, 0);
  return b;
}

// Offsets count from the start of this block. With the default path, the seven fields end at 28,
// the volume takes 23 bytes, so the path starts at 51; its 16 characters and a zero put the suffix
// at 68, and the block is 69 bytes long.
QByteArray LinkInfo(const QByteArray& basePath) {
  QByteArray volume;
  Add32(volume, 0);  // size, set below
  Add32(volume, 3);  // fixed drive
  Add32(volume, 0x1234ABCD);
  Add32(volume, 0x10);
  volume.append("SYSTEM\0", 7);
  // The size can be filled in only now that the label is attached: 16 bytes of fields plus 7 make
  // 23.
  Put32(volume, 0, uint32_t(volume.size()));
  QByteArray b;
  const uint32_t header = 0x1C;
  const uint32_t volumeAt = header;
  const uint32_t baseAt = volumeAt + uint32_t(volume.size());
  const uint32_t suffixAt = baseAt + uint32_t(basePath.size() + 1);
  Add32(b, suffixAt + 1);
  Add32(b, header);
  Add32(b, 1);  // a volume and a local base path
  Add32(b, volumeAt);
  Add32(b, baseAt);
  Add32(b, 0);
  Add32(b, suffixAt);
  // The first zero ends the base path; the second is an empty suffix, the one byte added to
  // suffixAt for the total size.
  b.append(volume).append(basePath).append('\0').append('\0');
  return b;
}

// The prefix counts characters, not bytes, and no zero follows the text. "C:\APPS" is stored with
// count 7 either way, followed by 7 bytes in ANSI or 14 in Unicode.
QByteArray Text(const QString& text, bool unicode) {
  QByteArray b;
  Add16(b, uint16_t(text.size()));
  if (unicode) {
    for (const QChar c : text) Add16(b, c.unicode());
  } else {
    b.append(text.toLatin1());
  }
  return b;
}

QByteArray ExtraData() {
  QByteArray b;
  // Environment variables: the target once more, ANSI then Unicode.
  QByteArray env;
  // The size covers the whole block: 8 bytes of size and signature, 260 of ANSI text and 520 of
  // wide text make 788, or 0x314. Both texts are padded with zeros to these fixed lengths.
  Add32(env, 0x314);
  Add32(env, 0xA0000001);
  QByteArray ansi("%SystemDrive%\\APPS\\MAIL.EXE");
  ansi.resize(260, '\0');
  env.append(ansi);
  QByteArray wide;
  for (const char c : QByteArray("%SystemDrive%\\APPS\\MAIL.EXE")) Add16(wide, uint16_t(c));
  wide.resize(520, '\0');
  env.append(wide);
  b.append(env);
  // A tracker block, then the terminal block.
  Add32(b, 0x60);
  Add32(b, 0xA0000003);
  b.append(QByteArray(0x60 - 8, '\x07'));
  // A block size of zero ends the chain.
  Add32(b, 0);
  return b;
}

// Blocks carry no tag, so a reader knows them only by the flags and their order; the appends must
// keep this sequence. The extra data follows whatever the flags are, and basePath matters only
// with kHasLinkInfo.
QByteArray Shortcut(uint32_t flags, const QByteArray& basePath = "C:\\APPS\\MAIL.EXE") {
  const bool unicode = (flags & kIsUnicode) != 0;
  QByteArray b = Header(flags);
  if (flags & kHasIdList) b.append(IdList());
  if (flags & kHasLinkInfo) b.append(LinkInfo(basePath));
  if (flags & kHasName) b.append(Text(QStringLiteral("Mail program"), unicode));
  if (flags & kHasRelativePath) b.append(Text(QStringLiteral("..\\APPS\\MAIL.EXE"), unicode));
  if (flags & kHasWorkingDir) b.append(Text(QStringLiteral("C:\\APPS"), unicode));
  if (flags & kHasArguments) b.append(Text(QStringLiteral("/check /quiet"), unicode));
  if (flags & kHasIconLocation) b.append(Text(QStringLiteral("C:\\APPS\\MAIL.EXE"), unicode));
  b.append(ExtraData());
  return b;
}

void Shortcuts() {
  const uint32_t every = kHasIdList | kHasLinkInfo | kHasName | kHasRelativePath | kHasWorkingDir |
                         kHasArguments | kHasIconLocation;
  Emit("shortcut", QStringLiteral("every-block-ansi.lnk"), Shortcut(every));
  Emit("shortcut", QStringLiteral("every-block-unicode.lnk"), Shortcut(every | kIsUnicode));
  const struct {
    uint32_t flag;
    const char* name;
  } blocks[] = {{kHasIdList, "idlist"},         {kHasLinkInfo, "linkinfo"},  {kHasName, "name"},
                {kHasRelativePath, "relative"}, {kHasWorkingDir, "workdir"}, {kHasArguments, "arguments"},
                {kHasIconLocation, "icon"}};
  // One block at a time, so that each parser branch is reached without the blocks before it having
  // to be read first.
  for (const auto& block : blocks) {
    Emit("shortcut", QStringLiteral("only-%1.lnk").arg(QLatin1String(block.name)), Shortcut(block.flag));
    Emit("shortcut", QStringLiteral("only-%1-unicode.lnk").arg(QLatin1String(block.name)),
         Shortcut(block.flag | kIsUnicode));
  }
  Emit("shortcut", QStringLiteral("native-target.lnk"), Shortcut(kHasLinkInfo, "/usr/bin/tool.bin"));
  Emit("shortcut", QStringLiteral("relative-target.lnk"), Shortcut(kHasLinkInfo, "APPS\\MAIL.EXE"));
}

// ---------------------------------------------------------------------------
// A profile file as the program writes it: preferences, entries, ports.

void ProfileFile() {
  QTemporaryDir dir;
  InitSharedState();
  ProgramDir = QStringLiteral("/opt/kelpdock");  // the same bytes at every run
  const QString path = dir.filePath(QStringLiteral("kelpdock.ini"));
  // Loading, saving and appending take no file argument, so the global must point at the temporary
  // file before they run.
  IniFile = new TIniFile(path);
  LoadPreferences();  // the defaults of a first start
  SavePreferences();
  TAppEntry entry;
  entry.AppCaption = QStringLiteral("Mail");
  entry.AppFileName = QStringLiteral("C:\\APPS\\MAIL.EXE");
  entry.AppCommandLine = QStringLiteral(" /check");
  entry.AppWindowStyle = QStringLiteral("Maximized");
  AppendAppEntry(entry, true);
  entry.AppCaption = QStringLiteral("Shell");
  entry.AppFileName = QStringLiteral("/bin/sh");
  // The entry object is reused; without this the shell would inherit " /check" from the mail
  // entry.
  entry.AppCommandLine = QString();
  entry.AppWindowStyle = QStringLiteral("Normal");
  UseDefaultIconLib = true;
  AppendAppEntry(entry, false, QStringLiteral("/opt/kelpdock/KDICOLIB.DLL"));
  IniFile->WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) std::exit(1);
  // The bytes are taken into memory after the last write, so the seeds no longer depend on the
  // temporary folder, which goes away on return.
  const QByteArray bytes = file.readAll();
  InitSharedState();
  Emit("inifile", QStringLiteral("as-written.ini"), bytes);
  // Replacing works in place, hence the copy: the plain seed and the one with CRLF line ends come
  // from the same bytes.
  Emit("inifile", QStringLiteral("as-written-crlf.ini"), QByteArray(bytes).replace("\n", "\r\n"));
}

// Parameter texts as users type them, quoting of every kind included.
void ParameterTexts() {
  // Some texts are malformed on purpose: one ends in a lone backslash, another never closes its
  // quote. Files are numbered by position, words-0 to words-10, so an insertion in the middle
  // renames the later seeds.
  const char* texts[] = {" -x",
                         "a  b\tc\nd ",
                         "\"two words\" \"say \\\"hi\\\"\" \"a\\\\b\" \"\\$x\" \"c:\\dos\"",
                         "'it''s' 'a \"b\"' '\\n'",
                         "a\\ b \\\"q\\\" c\\\\d e\\",
                         "'' \"\"",
                         "\"abc  def",
                         "; rm -rf ~ $(touch x) ${HOME} `id` | a && b > out <in 2>&1 &",
                         "* ?.txt [a] # not a comment",
                         "line\\\ncontinued \"in\\\nquotes\"",
                         "/q 'two words' %PATH% ^& grüße"};
  int k = 0;
  for (const char* text : texts) Emit("shellwords", QStringLiteral("words-%1").arg(k++), QByteArray(text));
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this when the application object is built, so it must come first; the tool then runs
  // without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder> [icon library DLL]\n", argv[0]);
    return 2;
  }
  root = QString::fromLocal8Bit(argv[1]);
  Icons();
  Executables(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
  Shortcuts();
  ProfileFile();
  ParameterTexts();
  std::printf("%d seed files written below %s\n", written, qPrintable(root));
  return 0;
}
