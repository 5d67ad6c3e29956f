#include "platform/forms/Timer.h"

#include "platform/forms/Guard.h"

#include <QTimer>

#include <limits>

TTimer::TTimer(QObject* owner) : QObject(owner), timer_(new QTimer(this)) {
  connect(timer_, &QTimer::timeout, this, &TTimer::Tick);
}

void TTimer::SetInterval(uint32_t ms) {
  if (ms == interval_) {
    return;
  }
  interval_ = ms;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  enabled_ = enabled;
  Update();
}

void TTimer::SetOnTimer(std::function<void(QObject*)> handler) {
  onTimer_ = std::move(handler);
  Update();
}

bool TTimer::IsRunning() const { return timer_->isActive(); }

int TTimer::RemainingTime() const { return timer_->remainingTime(); }

void TTimer::Update() {
  timer_->stop();
  if (enabled_ && interval_ != 0 && onTimer_) {
    // QTimer counts in int milliseconds; longer intervals run at its maximum.
    const uint32_t limit = static_cast<uint32_t>(std::numeric_limits<int>::max());
    timer_->start(static_cast<int>(interval_ < limit ? interval_ : limit));
  }
}

void TTimer::Tick() {
  // A copy: the handler may replace itself or destroy this timer.
  const auto handler = onTimer_;
  if (handler) {
    RunGuarded([&] { handler(this); });
  }
}
