/*
 * Maps the numeric code of a failed start to a sentence through a fixed switch, with one special
 * answer placed in front of it. ReasonText first decides whether a missing wine explains code 12,
 * and otherwise hands the code and the caller's string on to ErrorText. Neither method keeps state
 * and both write only into that string, so it should hold a usable fallback before the call.
 */
#include "toolbar/WinChk.h"

#include "platform/base/Paths.h"

// The cases only pick a literal and the single conversion after the switch stores it, so a new
// code needs just its case and break. Gaps such as 1, 4 and 7 go to default.
void TCheckWinExec::ErrorText(uint16_t code, QString& text) const {
  const char* sentence = nullptr;
  switch (code) {
    case 0:
      sentence = "System was out of memory, executable file was corrupt, or relocations were invalid.";
      break;
    case 2:
      sentence = "File was not found.";
      break;
    case 3:
      sentence = "Path was not found.";
      break;
    case 5:
      sentence =
          "Attempt was made to dynamically link to a task, or there was a sharing or network-protection "
          "error.";
      break;
    case 6:
      sentence = "Library required separate data segments for each task.";
      break;
    case 8:
      sentence = "There was insufficient memory to start the application.";
      break;
    case 10:
      sentence = "Windows version was incorrect.";
      break;
    case 11:
      sentence =
          "Executable file was invalid. Either it was not a Windows application or there was an error in the "
          ".EXE image.";
      break;
    case 12:
      sentence = "Application was designed for a different operating system.";
      break;
    case 13:
      sentence = "Application was designed for MS-DOS 4.0.";
      break;
    case 14:
      sentence = "Type of executable file was unknown.";
      break;
    case 15:
      sentence =
          "Attempt was made to load a real-mode application (developed for an earlier version of Windows).";
      break;
    case 16:
      sentence =
          "Attempt to load second instance of an executable containing multiple data segments not marked "
          "read-only.";
      break;
    case 19:
      sentence =
          "Attempt was made to load a compressed executable file. The file must be decompressed before it "
          "can be "
          "loaded.";
      break;
    case 20:
      sentence =
          "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this application was "
          "corrupt.";
      break;
    case 21:
      sentence = "Application requires 32-bit extensions.";
      break;
    default:
      // Leaving here keeps the null sentence away from the assignment below. A string reused for
      // code 2 and then 31 still reads "File was not found."
      return;
  }
  text = QString::fromLatin1(sentence);
}

void TCheckWinExec::ReasonText(uint16_t code, QString& text) const {
  // Programs are started through Wine only when it is on the PATH, so a 12
  // without it means nothing more than that.
  if (code == 12 && FindOnSearchPath(QStringLiteral("wine")).isEmpty()) {
    text = QStringLiteral(
        "it is a Windows program, and running Windows programs needs Wine, which is not installed. "
        "Install the Debian package \"wine\" (sudo apt install wine) and try again.");
    // Without this return ErrorText would overwrite the text with its own sentence for 12.
    return;
  }
  ErrorText(code, text);
}
