#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

// The help viewer.
constexpr uint16_t HELP_CONTEXT = 0x0001;  // data: the context number of a topic
constexpr uint16_t HELP_QUIT = 0x0002;     // closes the viewer
constexpr uint16_t HELP_INDEX = 0x0003;    // data 1: the index; data 2: the contents
constexpr uint16_t HELP_CONTENTS = 0x0003;
constexpr uint16_t HELP_HELPONHELP = 0x0004;  // how to use the viewer

// The viewer service. The real one is a window of the program that shows the
// help file (HTML) in a text browser: HELP_INDEX jumps to the file's anchor
// "index" (data 1, and any other data) or "contents" (data 2), HELP_CONTEXT to
// the anchor "context<data>" (the top when the file has none), HELP_HELPONHELP
// to "helponhelp". When the file cannot be read the viewer says so in a
// message box ("Cannot find the help file ...") and nothing else happens.
// Returns false only for a command it does not know.
class IHelpViewer {
 public:
  virtual ~IHelpViewer() = default;
  virtual bool Help(QWidget* owner, const QString& helpFile, uint16_t command, uint32_t data) = 0;
  static IHelpViewer& Real();
};

// Calls the help viewer through the seam (Seam<IHelpViewer>).
bool WinHelp(QWidget* owner, const QString& helpFile, uint16_t command, uint32_t data);

// For tests: records each call and answers true.
class TRecordingHelpViewer final : public IHelpViewer {
 public:
  struct TCall {
    QWidget* Owner;
    QString HelpFile;
    uint16_t Command;
    uint32_t Data;
  };
  bool Help(QWidget* owner, const QString& helpFile, uint16_t command, uint32_t data) override {
    Calls.push_back({owner, helpFile, command, data});
    return true;
  }
  std::vector<TCall> Calls;
};

// The real viewer's window while it is open (null otherwise); tests look at it.
QWidget* HelpViewerWindow();
