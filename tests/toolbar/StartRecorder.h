#pragma once

#include "platform/system/ShellExecute.h"

#include <QStringList>

namespace {

// Takes every start and answers with an instance handle.
class TStartRecorder final : public IProgramStarter {
 public:
  uint16_t ShellExecute(QWidget* /*owner*/, const QString& /*operation*/, const QString& file,
                        const QString& /*parameters*/, const QString& /*directory*/,
                        int /*showCmd*/) override {
    Files << file;
    return 33;
  }
  int GetModuleUsage(uint16_t /*instance*/) override { return 0; }
  QStringList Files;
};

}  // namespace
