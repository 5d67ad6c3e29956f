#pragma once

#include "platform/forms/MessageBox.h"

#include <QString>

#include <vector>

// A message box that records what it was asked to show and answers IDOK.
class TRecordingMessageBox final : public IMessageBoxService {
 public:
  struct TShown {
    QString Text;
    QString Caption;
    int Flags;
  };
  int Show(QWidget*, const QString& text, const QString& caption, int flags) override {
    Shown.push_back({text, caption, flags});
    return IDOK;
  }
  std::vector<TShown> Shown;
};
