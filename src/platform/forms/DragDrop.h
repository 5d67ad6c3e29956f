#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QMimeData;
class QWidget;

// Files dropped from a file manager.
//
// A widget that accepts files (DragAcceptFiles) takes drops of local files
// (text/uri-list with file: URLs); any other drop is refused. A drop becomes
// a WM_DROPFILES message, delivered once the drop event has returned (a
// queued call; nothing is delivered to a widget that is gone by then): first
// the application's message hook sees it (Application().OnMessage, with
// TMsg::Drop set); if the hook does not mark it handled, the widget's
// OnDropFiles handler (SetOnDropFiles) gets it. The drop handle is valid
// until that delivery returns.

// The drop handle: the dropped files as local paths, in the order dropped.
class TDropFiles {
 public:
  // From the raw bytes of each local path.
  explicit TDropFiles(std::vector<QByteArray> paths) : paths_(std::move(paths)) {}

  // The local files among a drag's data (file: URLs of this machine); empty
  // when there are none.
  static std::vector<QByteArray> LocalFiles(const QMimeData* data);

  const std::vector<QByteArray>& Paths() const { return paths_; }
  bool Finished() const { return finished_; }
  void Finish() { finished_ = true; }

 private:
  std::vector<QByteArray> paths_;
  bool finished_ = false;
};
using HDROP = TDropFiles*;

// Registers a widget as a target for dropped files (true), or ends that.
void DragAcceptFiles(QWidget* widget, bool accept);
bool AcceptsFiles(const QWidget* widget);

// The number of files when index is 0xFFFF. Otherwise the index-th file's
// path (decoded as every path of the program is, QFile::decodeName) cut to
// maxChars characters into `buffer`, returning the characters stored; an index
// out of range, a null or finished handle store an empty text and return 0.
constexpr uint32_t kDragQueryCount = 0xFFFF;
uint32_t DragQueryFile(HDROP drop, uint32_t index);
uint32_t DragQueryFile(HDROP drop, uint32_t index, QString& buffer, int maxChars);

// The index-th file's path exactly as the file system spells it (bytes that
// are not UTF-8 stay as they are); empty out of range.
QByteArray DragQueryFileBytes(HDROP drop, uint32_t index);

// Releases the handle: afterwards it reports no files.
void DragFinish(HDROP drop);

// What a widget does with files dropped on it that the message hook left.
using TDropFilesEvent = std::function<void(HDROP drop)>;
void SetOnDropFiles(QWidget* widget, TDropFilesEvent handler);

// Delivers a drop to `target` as the window system does: through the message
// hook, then the target's OnDropFiles. Returns true when someone took it.
bool DeliverDropFiles(QWidget* target, HDROP drop);

// Sends a drop straight to the widget's OnDropFiles handler, without the
// message hook: how a hook forwards a WM_DROPFILES to another window.
bool SendDropFiles(QWidget* target, HDROP drop);
