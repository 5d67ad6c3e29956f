/*
 * Counts paint events through an event filter that returns false, so the widget still gets each
 * event and paints as usual.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paints a widget gets.
class TPaintCounter final : public QObject {
 public:
  explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
    }
    return false;
  }
  int Paints = 0;
};
