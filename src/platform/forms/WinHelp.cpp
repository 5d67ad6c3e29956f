/*
 * Shows an HTML help file in a window of the program and maps help commands to anchors in that
 * file. WinHelp passes the call through the seam; the real viewer picks an anchor, checks the file
 * and hands both to a single THelpWindow, built when needed. viewerWindow is the shared state: the
 * window is deleted after it closes, the QPointer then turns null, and the next call builds a new
 * window.
 */
#include "platform/forms/WinHelp.h"

#include "platform/base/Seam.h"
#include "platform/forms/Forms.h"
#include "platform/forms/MessageBox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFrame>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Help files are small; a larger file is not ours.
constexpr qint64 kMaxHelpFileSize = 4 * 1024 * 1024;

QPointer<QWidget> viewerWindow;

class THelpWindow final : public QWidget {
 public:
  THelpWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    // The window has no parent that would free it, so closing it has to.
    setAttribute(Qt::WA_DeleteOnClose);
    SetOutsideProgram(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QHBoxLayout;
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("ContentsButton"));
    auto* index = new QPushButton(QStringLiteral("&Index"), this);
    index->setObjectName(QStringLiteral("IndexButton"));
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("BackButton"));
    buttons->addWidget(contents);
    buttons->addWidget(index);
    buttons->addWidget(back);
    buttons->addStretch();
    layout->addLayout(buttons);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    browser_->setOpenExternalLinks(false);
    layout->addWidget(browser_);
    // Unlike Show, the buttons do not ask HasAnchor first: in a file without the anchor the view
    // stays where it is.
    connect(contents, &QPushButton::clicked, this, [this] { Jump(QStringLiteral("contents")); });
    connect(index, &QPushButton::clicked, this, [this] { Jump(QStringLiteral("index")); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // There is no history yet, and the signal connected above reports only later changes.
    back->setEnabled(false);
    resize(560, 480);
  }

  // Loads the file (again only when it is another file) and shows the anchor.
  void Show(const QString& file, const QString& anchor) {
    const QDateTime stamp = QFileInfo(file).lastModified();
    // Comparing the time stamp too makes a file rewritten on disk load again under the same name.
    if (file != file_ || stamp != stamp_) {
      file_ = file;
      stamp_ = stamp;
      QFile in(file);
      in.open(QIODevice::ReadOnly);
      browser_->setHtml(QString::fromUtf8(in.read(kMaxHelpFileSize)));
      // Relative links and images in the page resolve against the help file's own location.
      browser_->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
      // Done before the jump below, which may need the extra room to scroll.
      KeepRoomAtTheEnd();
      const QString title = browser_->documentTitle();
      setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    }
    // A missing anchor becomes an empty one, which Jump takes as the top of the file.
    Jump(HasAnchor(anchor) ? anchor : QString());
    show();
    raise();
    activateWindow();
  }

  void Jump(const QString& anchor) {
    if (anchor.isEmpty()) {
      browser_->moveCursor(QTextCursor::Start);
      browser_->ensureCursorVisible();
      return;
    }
    browser_->scrollToAnchor(anchor);
  }

  // A blank view's height after the last topic, so that every topic,
  // the last one too, can be scrolled to the top of the view.
  void KeepRoomAtTheEnd() {
    QTextFrame* root = browser_->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setBottomMargin(browser_->viewport()->height());
    root->setFrameFormat(format);
  }

  // Anchor names are kept in the character format of the text they mark, so the search walks the
  // fragments of each block.
  bool HasAnchor(const QString& anchor) const {
    for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().anchorNames().contains(anchor)) {
          return true;
        }
      }
    }
    return false;
  }

 private:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The margin equals the view's height, so a new size calls for a new margin.
    KeepRoomAtTheEnd();
  }

  QTextBrowser* browser_;
  QString file_;
  QDateTime stamp_;
};

// The trial open catches a file that exists but may not be read, which the checks on QFileInfo let
// through. probe closes itself on return.
bool Readable(const QString& file) {
  const QFileInfo info(file);
  if (file.isEmpty() || !info.isFile() || info.size() > kMaxHelpFileSize) {
    return false;
  }
  QFile probe(file);
  return probe.open(QIODevice::ReadOnly);
}

class TRealHelpViewer final : public IHelpViewer {
 public:
  bool Help(QWidget* owner, const QString& helpFile, uint16_t command, uint32_t data) override {
    // Handled first because quitting needs no help file; with no viewer open it still succeeds.
    if (command == HELP_QUIT) {
      if (viewerWindow != nullptr) {
        viewerWindow->close();
      }
      return true;
    }
    QString anchor;
    switch (command) {
      case HELP_INDEX:
        // HELP_CONTENTS has the same value as HELP_INDEX, so data alone tells the two apart.
        anchor = data == 2 ? QStringLiteral("contents") : QStringLiteral("index");
        break;
      case HELP_CONTEXT:
        // Data 12 gives "context12".
        anchor = QStringLiteral("context%1").arg(data);
        break;
      case HELP_HELPONHELP:
        anchor = QStringLiteral("helponhelp");
        break;
      default:
        // Returns before the file is looked at, so an unknown command brings up no message box.
        return false;
    }
    if (!Readable(helpFile)) {
      MessageBox(owner,
                 QStringLiteral("Cannot find the help file %1.")
                     .arg(helpFile.isEmpty() ? QStringLiteral("(none)") : helpFile),
                 QStringLiteral("Help"), MB_OK | MB_ICONEXCLAMATION);
      // The command was known and the user has been told, so the answer is still true.
      return true;
    }
    // The cast holds because viewerWindow is only ever set a few lines below, to a THelpWindow.
    auto* window = static_cast<THelpWindow*>(viewerWindow.data());
    if (window == nullptr) {
      window = new THelpWindow;
      viewerWindow = window;
    }
    window->Show(helpFile, anchor);
    return true;
  }
};

}  // namespace

IHelpViewer& IHelpViewer::Real() {
  // Built on first use and kept until the program ends; callers get a reference and own nothing.
  static TRealHelpViewer real;
  return real;
}

bool WinHelp(QWidget* owner, const QString& helpFile, uint16_t command, uint32_t data) {
  return Seam<IHelpViewer>::Get().Help(owner, helpFile, command, data);
}

QWidget* HelpViewerWindow() { return viewerWindow; }
