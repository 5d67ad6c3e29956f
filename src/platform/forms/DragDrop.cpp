#include "platform/forms/DragDrop.h"

#include "platform/base/Text.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

namespace {

constexpr const char* kAcceptsFiles = "kdAcceptsFiles";

// Takes file drops on the accepting widgets before they see them.
class TDropRouter final : public QObject {
 public:
  static TDropRouter& Get() {
    static QPointer<TDropRouter> instance;
    if (instance == nullptr) {
      instance = new TDropRouter;
    }
    return *instance;
  }

  void SetHandler(QWidget* widget, TDropFilesEvent handler) {
    const auto it = handlers_.find(widget);
    if (!handler) {
      if (it != handlers_.end()) {
        disconnect(it->second.destroyed);
        handlers_.erase(it);
      }
      return;
    }
    if (it != handlers_.end()) {
      it->second.handler = std::move(handler);  // one watch on the widget stays enough
      return;
    }
    const QMetaObject::Connection destroyed =
        connect(widget, &QObject::destroyed, this, [this, widget] { handlers_.erase(widget); });
    handlers_.emplace(widget, TRegistration{std::move(handler), destroyed});
  }

  bool Send(QWidget* target, HDROP drop) {
    const auto it = handlers_.find(target);
    if (it == handlers_.end()) {
      return false;
    }
    const TDropFilesEvent handler = it->second.handler;  // it may unregister itself
    RunGuarded([&] { handler(drop); });
    return true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
      return false;
    }
    if (!watched->isWidgetType() || !AcceptsFiles(static_cast<QWidget*>(watched))) {
      return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<QByteArray> files = TDropFiles::LocalFiles(drop->mimeData());
    if (files.empty()) {
      drop->ignore();  // not files of this machine: refused
      return true;
    }
    // The file manager offers a copy or a link; we only read the names.
    if (drop->possibleActions() & Qt::CopyAction) {
      drop->setDropAction(Qt::CopyAction);
    }
    drop->accept();
    if (type == QEvent::Drop) {
      // Handled after the drop event has returned, as a posted message is:
      // the drag source is told at once that the drop is done, and what the
      // handler does (dialogs, a rebuild that deletes the target) happens
      // outside the drag. A target gone by then gets nothing.
      auto handle = std::make_shared<TDropFiles>(std::move(files));
      const QPointer<QWidget> target = static_cast<QWidget*>(watched);
      QMetaObject::invokeMethod(
          this,
          [target, handle] {
            if (target != nullptr) {
              DeliverDropFiles(target, handle.get());
            }
          },
          Qt::QueuedConnection);
    }
    return true;
  }

 private:
  TDropRouter() : QObject(QCoreApplication::instance()) {
    if (QCoreApplication::instance() != nullptr) {
      QCoreApplication::instance()->installEventFilter(this);
    }
  }

  struct TRegistration {
    TDropFilesEvent handler;
    QMetaObject::Connection destroyed;
  };
  std::map<QWidget*, TRegistration> handlers_;
};

}  // namespace

std::vector<QByteArray> TDropFiles::LocalFiles(const QMimeData* data) {
  std::vector<QByteArray> files;
  if (data == nullptr || !data->hasFormat(QStringLiteral("text/uri-list"))) {
    return files;
  }
  // Read the list ourselves: QUrl would turn bytes that are not UTF-8 into
  // replacement characters, and such a file could never be opened again.
  const QList<QByteArray> lines = data->data(QStringLiteral("text/uri-list")).split('\n');
  for (QByteArray line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) {
      continue;
    }
    if (!line.toLower().startsWith("file:")) {
      continue;
    }
    QByteArray rest = line.mid(5);
    if (rest.startsWith("//")) {
      rest = rest.mid(2);
      const qsizetype slash = rest.indexOf('/');
      const QByteArray host = slash < 0 ? rest : rest.left(slash);
      if (!host.isEmpty() && host.toLower() != "localhost") {
        continue;  // a file on another machine
      }
      rest = slash < 0 ? QByteArray("/") : rest.mid(slash);
    }
    if (!rest.startsWith('/')) {
      continue;
    }
    // Query and fragment are no part of a file name.
    const qsizetype cut = rest.indexOf('?') >= 0 ? rest.indexOf('?') : rest.indexOf('#');
    if (cut >= 0) {
      rest.truncate(cut);
    }
    const QByteArray path = QByteArray::fromPercentEncoding(rest);
    if (path.isEmpty() || path.contains('\0')) {
      continue;
    }
    files.push_back(path);
  }
  return files;
}

void DragAcceptFiles(QWidget* widget, bool accept) {
  if (widget == nullptr) {
    return;
  }
  TDropRouter::Get();
  widget->setProperty(kAcceptsFiles, accept);
  widget->setAcceptDrops(accept);
}

bool AcceptsFiles(const QWidget* widget) {
  return widget != nullptr && widget->property(kAcceptsFiles).toBool();
}

uint32_t DragQueryFile(HDROP drop, uint32_t index) {
  if (drop == nullptr || drop->Finished()) {
    return 0;
  }
  if (index == kDragQueryCount) {
    return static_cast<uint32_t>(drop->Paths().size());
  }
  QString name;
  return DragQueryFile(drop, index, name, 0x7FFFFFFF);
}

uint32_t DragQueryFile(HDROP drop, uint32_t index, QString& buffer, int maxChars) {
  buffer.clear();
  if (drop == nullptr || drop->Finished()) {
    return 0;
  }
  if (index == kDragQueryCount) {
    return static_cast<uint32_t>(drop->Paths().size());
  }
  if (index >= drop->Paths().size()) {
    return 0;
  }
  buffer = CutText(QFile::decodeName(drop->Paths()[index]), maxChars);
  return static_cast<uint32_t>(buffer.toUcs4().size());
}

QByteArray DragQueryFileBytes(HDROP drop, uint32_t index) {
  if (drop == nullptr || drop->Finished() || index >= drop->Paths().size()) {
    return {};
  }
  return drop->Paths()[index];
}

void DragFinish(HDROP drop) {
  if (drop != nullptr) {
    drop->Finish();
  }
}

void SetOnDropFiles(QWidget* widget, TDropFilesEvent handler) {
  if (widget != nullptr) {
    TDropRouter::Get().SetHandler(widget, std::move(handler));
  }
}

bool DeliverDropFiles(QWidget* target, HDROP drop) {
  TMsg msg;
  msg.Window = target;
  msg.Message = WM_DROPFILES;
  msg.Drop = drop;
  if (Application().SendToMessageHook(msg)) {
    return true;
  }
  return SendDropFiles(target, drop);
}

bool SendDropFiles(QWidget* target, HDROP drop) {
  return target != nullptr && TDropRouter::Get().Send(target, drop);
}
