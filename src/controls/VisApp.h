#pragma once

#include <QWidget>

#include "platform/forms/Application.h"

#include <QIcon>
#include <QObject>

#include <cstdint>

// Shows the application object's settings as a component's properties, so a
// form can carry them: every read returns the application's current value and
// every write goes straight into it. The component stores nothing itself.
class TVisualApp final : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString HelpFile READ HelpFile WRITE setHelpFile)
  Q_PROPERTY(int HintColor READ HintColor WRITE setHintColor)
  Q_PROPERTY(int HintPause READ HintPause WRITE setHintPause)
  Q_PROPERTY(QIcon Icon READ Icon WRITE setIcon)
  Q_PROPERTY(QString Title READ Title WRITE setTitle)

 public:
  explicit TVisualApp(QObject* owner = nullptr) : QObject(owner) {}

  QString HelpFile() const { return Application().HelpFile(); }
  void setHelpFile(const QString& value) { Application().SetHelpFile(value); }
  int32_t HintColor() const { return Application().HintColor(); }
  void setHintColor(int32_t value) { Application().SetHintColor(value); }
  int16_t HintPause() const { return Application().HintPause(); }
  void setHintPause(int16_t value) { Application().SetHintPause(value); }
  QIcon Icon() const { return Application().Icon(); }
  void setIcon(const QIcon& value) { Application().SetIcon(value); }
  QString Title() const { return Application().Title(); }
  void setTitle(const QString& value) { Application().SetTitle(value); }

  // The application's hooks, read and written unchanged.
  TNotifyEvent& OnActivate() const { return Application().OnActivate; }
  TNotifyEvent& OnDeactivate() const { return Application().OnDeactivate; }
  TExceptionEvent& OnException() const { return Application().OnException; }
  TIdleEvent& OnIdle() const { return Application().OnIdle; }
  THelpEvent& OnHelp() const { return Application().OnHelp; }
  TNotifyEvent& OnHint() const { return Application().OnHint; }
  TMessageEvent& OnMessage() const { return Application().OnMessage; }
  TNotifyEvent& OnMinimize() const { return Application().OnMinimize; }
  TNotifyEvent& OnRestore() const { return Application().OnRestore; }
  TShowHintEvent& OnShowHint() const { return Application().OnShowHint; }
};
