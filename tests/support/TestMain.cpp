#include "support/TestRegistry.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const char*, kdtest::Factory>>& Registry() {
  static std::vector<std::pair<const char*, kdtest::Factory>> registry;
  return registry;
}

}  // namespace

int kdtest::Register(const char* name, Factory factory) {
  Registry().emplace_back(name, std::move(factory));
  return static_cast<int>(Registry().size());
}

// Usage: test_<folder> [ClassName] [Qt Test options...]
int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_Use96Dpi);
  // A program without kelpdock.ini beside it keeps its settings in the user's
  // configuration folder: for tests, and the programs they start, one of
  // this run's own, never the real one, and never one that a test program
  // running beside shares.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  // With no session bus given, the bus library would start one for every
  // program a test runs on an X display, and that bus outlives the run: with
  // none given, these tests and what they start use none.
  if (qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  }
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);

  QByteArray only;
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (i == 1 && argv[i][0] != '-') {
      only = argv[i];
    } else {
      args.push_back(argv[i]);
    }
  }

  int failed = 0;
  for (auto& [name, factory] : Registry()) {
    if (!only.isEmpty() && only != name) {
      continue;
    }
    std::unique_ptr<QObject> test = factory();
    failed += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
  }
  if (failed != 0) {
    std::fprintf(stderr, "%d test function(s) failed\n", failed);
  }
  return failed == 0 ? 0 : 1;
}
