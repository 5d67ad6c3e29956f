#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;

// A timer with the classic component's semantics. It runs while Enabled is
// true, Interval is not 0 and OnTimer is set; each tick calls OnTimer through
// RunGuarded. Setting Interval or Enabled to the value it already has changes
// nothing: a running timer is not restarted. Any real change (and setting
// OnTimer) starts the count again from zero. Ticks are served by whatever
// event loop runs, the nested loops of modal dialogs included. Start values:
// Interval 1000 ms, Enabled true. Destroyed with its owner.
class TTimer final : public QObject {
  Q_OBJECT

 public:
  explicit TTimer(QObject* owner = nullptr);

  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t ms);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const std::function<void(QObject* sender)>& OnTimer() const { return onTimer_; }
  void SetOnTimer(std::function<void(QObject* sender)> handler);

  // True while the underlying timer counts (Enabled, a non-zero Interval and a handler).
  bool IsRunning() const;
  // Milliseconds to the next tick; -1 when not running.
  int RemainingTime() const;

 private:
  void Update();
  void Tick();

  QTimer* timer_;
  uint32_t interval_ = 1000;
  bool enabled_ = true;
  std::function<void(QObject*)> onTimer_;
};
