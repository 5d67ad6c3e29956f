#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

// Show commands, with the values the started program is told.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;

// ShellExecute answers an instance handle of 32 or more, or one of these.
constexpr uint16_t SE_ERR_FNF = 2;           // no such file
constexpr uint16_t SE_ERR_PNF = 3;           // no such directory
constexpr uint16_t SE_ERR_ACCESSDENIED = 5;  // access denied
constexpr uint16_t SE_ERR_OOM = 8;           // not enough memory to start it
constexpr uint16_t SE_ERR_BADFORMAT = 11;    // not a valid executable
constexpr uint16_t SE_ERR_OTHEROS = 12;      // made for another operating system
constexpr uint16_t SE_ERR_NOASSOC = 31;      // no program for the document's type
constexpr uint16_t SE_FIRST_INSTANCE = 32;   // the smallest instance handle

// The started program finds its show command (SW_*, in decimal) in this
// environment variable. X11 gives a launcher no say over how another client
// maps its first window, so the program has to apply it itself.
inline constexpr char kShowCommandVariable[] = "KELPDOCK_SHOWCMD";

// Starting programs and documents. The real one:
// - starts an executable file directly (fork and exec, never a shell), the
//   parameters split into words the way a shell splits them and nothing
//   expanded (SplitParameters), in `directory` (the current one when empty);
// - starts a desktop entry (a .desktop file) as its Exec line says, the
//   parameters split into words as its documents (ExpandExec), in its Path
//   when no directory is given, in x-terminal-emulator when it asks for a
//   terminal; a hidden entry or one whose program is not installed gives 2,
//   one that starts no program 11;
// - starts a Windows program (an MZ file, or a .com, .bat or .pif file)
//   through `wine` when it is on the PATH, and refuses it with 12 otherwise;
//   a .bat file's parameters are read again by Wine's command interpreter,
//   so a word holding & | ^ % < > " or a line break raises EPlatformError
//   (with the reason) instead of starting anything;
// - finds helpers (wine, xdg-mime, xdg-open, the terminal) and bare program
//   names only in the PATH's absolute directories;
// - opens anything else with the desktop's program for its type: xdg-mime
//   names the desktop entry and we run its Exec line ourselves, the document
//   one word of it (xdg-open when the entry cannot be read); 31 when there
//   is no program for the type, or no xdg-mime; parameters go only to
//   programs, never to documents;
// - detaches the program (own session) and reaps it, so it never lingers as
//   a zombie; GetModuleUsage tells whether it still runs.
// Each text counts up to its first NUL character, as a C string would.
class IProgramStarter {
 public:
  virtual ~IProgramStarter() = default;
  virtual uint16_t ShellExecute(QWidget* owner, const QString& operation, const QString& file,
                                const QString& parameters, const QString& directory, int showCmd) = 0;
  // 1 while the instance started under this handle runs, 0 once it has ended
  // (and for a handle that names no instance).
  virtual int GetModuleUsage(uint16_t instance) = 0;
  static IProgramStarter& Real();
};

// `operation` empty or "open" opens; any other verb has no program (31).
uint16_t ShellExecute(QWidget* owner, const QString& operation, const QString& file,
                      const QString& parameters, const QString& directory, int showCmd);
int GetModuleUsage(uint16_t instance);

// Splits a parameter text into words as a POSIX shell does, and does nothing
// else: blanks, tabs and newlines separate words; single quotes keep
// everything literally; double quotes keep everything but \" \\ \$ \` and a
// backslash-newline; outside quotes a backslash keeps the next character.
// $, `, ~, globs, ; | & < > and # have no meaning. An unclosed quote runs to
// the end of the text.
QStringList SplitParameters(const QString& parameters);

// The next word of a parameter text split as SplitParameters splits it,
// starting at `pos`; `pos` is left just behind the word. False when only
// blanks are left.
bool NextParameter(const QString& parameters, qsizetype& pos, QString& word);
