#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// Desktop entries (.desktop files): how the Linux desktop names its programs.
// Only the group "Desktop Entry" is read, and of it the keys a launcher needs.
// Text values are unescaped (\s \n \t \r \\); list values are split at ";"
// (\; keeps one); localised keys are taken in the user's language where the
// entry has it.

struct TDesktopEntry {
  QString Type;
  QString Name;            // in the user's language where the entry has it
  QString GenericName;     // localised, as Name
  QString Comment;         // localised, as Name
  QStringList Keywords;    // localised
  QStringList Categories;  // main category first, as the entry lists them
  QStringList OnlyShowIn;  // desktops (XDG_CURRENT_DESKTOP names)
  QStringList NotShowIn;
  QString Exec;
  QString TryExec;
  QString Path;
  QString Icon;
  bool Terminal = false;
  bool Hidden = false;
  bool NoDisplay = false;
  bool StartupNotify = false;  // the program reports when it has started
};

// A desktop entry by its name: it ends in ".desktop" (any letter case).
bool IsDesktopEntryFile(const QString& path);

// The user's message locale as the entries' keys spell it (lang_COUNTRY@MODIFIER,
// without the encoding), from LC_ALL, LC_MESSAGES or LANG; empty for C/POSIX.
QString DesktopEntryLocale();

// Parses the bytes of a desktop entry; nothing when they hold no group
// "Desktop Entry". `locale` picks the localised values (DesktopEntryLocale()).
std::optional<TDesktopEntry> ParseDesktopEntry(const QByteArray& bytes, const QString& locale);

// Reads and parses a file (at most its first MiB); nothing when it cannot be
// read or is no desktop entry.
std::optional<TDesktopEntry> ReadDesktopEntry(const QString& file);

// Splits an Exec value into its arguments: blanks separate them, double
// quotes group (with \" \` \$ \\ inside), single quotes keep their text as it
// stands, a backslash outside quotes keeps the next character. Nothing for an
// unclosed quote or an empty command.
std::optional<QStringList> SplitExec(const QString& exec);

// The command an entry runs, with its field codes replaced. `files` are the
// documents or parameters it is given; they go, one argument each, to the
// first file code (%f %F %u %U) of the line, and any further file code is
// dropped. A file code inside quoted text stays as written (a file name would
// become part of that text); a line without any other file code gets the
// files at its end. A quoted argument that is nothing but a file code still
// takes them. %i gives
// "--icon" and the icon, %c the name, %k `entryFile`, %% a "%"; the
// deprecated and unknown codes go. Nothing when Exec cannot be split.
std::optional<QStringList> ExpandExec(const TDesktopEntry& entry, const QString& entryFile,
                                      const QStringList& files);

// Why the entry cannot start a program, as the end of a sentence ("it is
// ..."), or empty when it can: hidden (deleted) entries, entries of another
// type than Application, entries without a command and entries whose TryExec
// program is not installed.
QString DesktopEntryProblem(const TDesktopEntry& entry);

// The same for a file: also when it cannot be read or is no desktop entry.
// The drive search takes a found desktop entry only when this is empty.
QString DesktopEntryFileProblem(const QString& file);

// The program a command word names: an absolute path as it is, a bare name
// looked up in the PATH's directories; empty when it names nothing there.
QString ResolveCommand(const QString& word);

// The applications folders, most important first: $XDG_DATA_HOME/applications
// (~/.local/share/applications), then those of $XDG_DATA_DIRS
// (/usr/local/share:/usr/share).
QStringList ApplicationDirs();

// The file of a desktop id ("org.example.App.desktop", where "-" may stand for
// a subfolder) in the applications folders; empty when there is none.
QString FindDesktopEntryById(const QString& id);

// The entry's icon at `pixels` x `pixels`: a theme name through the icon
// theme (ThemeIcon), an absolute path read as an image. Null when there is
// none.
QImage DesktopEntryIcon(const TDesktopEntry& entry, int pixels = 32);
