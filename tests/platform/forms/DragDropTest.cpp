/*
 * Checks the way of dropped files from a URI list to a widget's handler. A drop is taken if the
 * widget was registered with DragAcceptFiles and the list names local files; it is then offered to
 * the application's message hook as WM_DROPFILES, and after that to the handler set with
 * SetOnDropFiles. Handling happens after the drop event has returned, so a test either uses
 * DropOn, which completes it, or SendDrop followed by sending the posted events itself. Handlers
 * read the paths through the HDROP handle.
 */
#include "platform/forms/Application.h"
#include "platform/forms/DragDrop.h"
#include "support/Drops.h"
#include "support/TestRegistry.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Drops of raw bytes under a format, a URI list unless told: SendDrop leaves
// the drop unhandled, DropOn handles it at once.
bool SendDrop(QWidget& target, const QByteArray& bytes,
              const QString& format = QStringLiteral("text/uri-list")) {
  // Destroyed on return, before the drop is handled, so the paths have to be taken out of it
  // during the event.
  QMimeData data;
  data.setData(format, bytes);
  return testdrops::SendDropEvents(&target, data);
}

bool DropOn(QWidget& target, const QByteArray& bytes,
            const QString& format = QStringLiteral("text/uri-list")) {
  QMimeData data;
  data.setData(format, bytes);
  return testdrops::DropData(&target, data);
}

QStringList Names(HDROP drop) {
  QStringList names;
  // This index asks for the number of files instead of a name.
  const uint32_t count = DragQueryFile(drop, kDragQueryCount);
  for (uint32_t i = 0; i < count; ++i) {
    QString name;
    DragQueryFile(drop, i, name, 255);
    names << name;
  }
  return names;
}

}  // namespace

class DragDropTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { Application().Reset(); }
  void cleanup() { Application().Reset(); }

  // The hook sees the drop first; what it leaves goes to the widget's handler.
  void dropsGoThroughTheHookFirst() {
    QWidget strip;
    QWidget toolbar;
    // Only the strip is registered. The toolbar gets its drop from SendDropFiles, which does not
    // need the registration.
    DragAcceptFiles(&strip, true);
    QStringList atHook;
    QStringList atStrip;
    QStringList atToolbar;
    SetOnDropFiles(&strip, [&](HDROP drop) { atStrip = Names(drop); });
    SetOnDropFiles(&toolbar, [&](HDROP drop) {
      atToolbar = Names(drop);
      DragFinish(drop);
    });
    // Lets one hook serve both runs: first it just looks, then it passes the drop on and marks it
    // as handled.
    bool forward = false;
    Application().OnMessage = [&](TMsg& msg, bool& handled) {
      if (msg.Message != WM_DROPFILES) return;
      QCOMPARE(msg.Window, &strip);
      // Reading the names does not use up the drop; the strip's handler reads the same ones
      // afterwards.
      atHook = Names(msg.Drop);
      if (forward) {
        SendDropFiles(&toolbar, msg.Drop);
        handled = true;
      }
    };
    const QByteArray two = "file:///home/u/bin/mail.exe\r\nfile:///home/u/My%20Docs/notes.lnk\r\n";
    QVERIFY(DropOn(strip, two));
    const QStringList expected{"/home/u/bin/mail.exe", "/home/u/My Docs/notes.lnk"};
    QCOMPARE(atHook, expected);
    QCOMPARE(atStrip, expected);
    QVERIFY(atToolbar.isEmpty());

    atStrip.clear();
    forward = true;
    QVERIFY(DropOn(strip, two));
    QCOMPARE(atToolbar, expected);
    QVERIFY(atStrip.isEmpty());  // handled: the strip never saw it
  }

  void onlyLocalFilesOnAcceptingWidgetsAreTaken() {
    QWidget target;
    int drops = 0;
    // Setting a handler does not register the widget, as the first drop below shows.
    SetOnDropFiles(&target, [&](HDROP) { ++drops; });
    QVERIFY(!DropOn(target, "file:///tmp/a.exe\n"));  // not registered
    DragAcceptFiles(&target, true);
    QVERIFY(!DropOn(target, "https://example.org/a.exe\n"));
    // A file URI that names another host is not a local file, although its scheme fits.
    QVERIFY(!DropOn(target, "file://otherhost/tmp/a.exe\n"));
    QVERIFY(!DropOn(target, "some text", QStringLiteral("text/plain")));
    QCOMPARE(drops, 0);
    QVERIFY(DropOn(target, "file:///tmp/a.exe\n"));
    QCOMPARE(drops, 1);
    DragAcceptFiles(&target, false);
    QVERIFY(!DropOn(target, "file:///tmp/a.exe\n"));
    QCOMPARE(drops, 1);
  }

  void uriLists_data() {
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<QList<QByteArray>>("paths");
    QTest::newRow("plain") << QByteArray("file:///usr/bin/xterm") << QList<QByteArray>{"/usr/bin/xterm"};
    QTest::newRow("localhost") << QByteArray("file://localhost/opt/x") << QList<QByteArray>{"/opt/x"};
    QTest::newRow("comments and blank lines")
        << QByteArray("# from the file manager\r\n\r\nfile:///a\r\nfile:///b\r\n")
        << QList<QByteArray>{"/a", "/b"};
    // A lone %E9 is not valid UTF-8. The path keeps the byte E9 as it is, since decoding it to
    // text would lose the real file name.
    QTest::newRow("not UTF-8 stays as the bytes")
        << QByteArray("file:///tmp/caf%E9.exe") << QList<QByteArray>{"/tmp/caf\xe9.exe"};
    QTest::newRow("UTF-8") << QByteArray("file:///tmp/caf%C3%A9.exe")
                           << QList<QByteArray>{"/tmp/caf\xc3\xa9.exe"};
    // The fragment is cut off before the escapes are decoded: a%23b#frag loses #frag first, then
    // becomes a#b. In the other order the name would end at a.
    QTest::newRow("encoded hash is a name character")
        << QByteArray("file:///tmp/a%23b#frag") << QList<QByteArray>{"/tmp/a#b"};
    // A NUL inside a path would end it early for functions that take C strings.
    QTest::newRow("NUL refused") << QByteArray("file:///tmp/a%00b") << QList<QByteArray>{};
    QTest::newRow("relative refused") << QByteArray("file:tmp/a") << QList<QByteArray>{};
    QTest::newRow("other schemes skipped") << QByteArray("ftp://h/x\nfile:///y\n") << QList<QByteArray>{"/y"};
  }

  void uriLists() {
    QFETCH(QByteArray, uriList);
    QFETCH(QList<QByteArray>, paths);
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    const std::vector<QByteArray> files = TDropFiles::LocalFiles(&data);
    QCOMPARE(QList<QByteArray>(files.begin(), files.end()), paths);
  }

  // The drop is handled after its event has returned, and not at all when
  // the target is gone by then.
  void dropsAreHandledAfterTheEvent() {
    auto target = std::make_unique<QWidget>();
    DragAcceptFiles(target.get(), true);
    QStringList got;
    SetOnDropFiles(target.get(), [&](HDROP drop) { got = Names(drop); });
    QVERIFY(SendDrop(*target, "file:///tmp/a.exe\n"));
    // The drop was accepted, but the handler has not run yet; it waits for the posted events.
    QVERIFY(got.isEmpty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(got, QStringList{"/tmp/a.exe"});

    got.clear();
    QVERIFY(SendDrop(*target, "file:///tmp/b.exe\n"));
    // The widget goes while its drop is still waiting, so the handling must notice that and not
    // call the handler.
    target.reset();
    QCoreApplication::sendPostedEvents();
    QVERIFY(got.isEmpty());
  }

  // A handler set, cleared and set again keeps one watch on the widget.
  void handlersSetAgainKeepOneWatch() {
    struct TWatched final : QWidget {
      // receivers() is protected in QObject, so a subclass is needed to count the connections to
      // destroyed.
      int Watches() const { return receivers(SIGNAL(destroyed(QObject*))); }
    };
    TWatched target;
    const int before = target.Watches();
    DragAcceptFiles(&target, true);
    int drops = 0;
    // Two sets and a clear in each of 20 rounds: with one watch left behind per set, 40 would pile
    // up.
    for (int i = 0; i < 20; ++i) {
      SetOnDropFiles(&target, [&](HDROP) { ++drops; });
      SetOnDropFiles(&target, [&](HDROP) { ++drops; });
      SetOnDropFiles(&target, {});
    }
    SetOnDropFiles(&target, [&](HDROP) { ++drops; });
    QCOMPARE(target.Watches(), before + 1);
    QVERIFY(DropOn(target, "file:///tmp/a.exe\n"));
    // One drop gives one call, so a handler that was replaced or cleared does not run.
    QCOMPARE(drops, 1);
  }

  void theHandleAnswersAsDesigned() {
    // 300 bytes in all, so a limit of 255 has to cut the name.
    const QByteArray longName = "/" + QByteArray(299, 'n');
    TDropFiles drop({"/tmp/caf\xe9.exe", longName});
    QCOMPARE(DragQueryFile(&drop, kDragQueryCount), 2u);
    QString name;
    QCOMPARE(DragQueryFile(&drop, 1, name, 255), 255u);
    QCOMPARE(name, QString::fromLatin1(longName.left(255)));
    QVERIFY(DragQueryFile(&drop, 0, name, 255) > 0);
    QCOMPARE(DragQueryFileBytes(&drop, 0), QByteArray("/tmp/caf\xe9.exe"));
    // Index 2 is one past the last of two files. The answer is 0, and the name left by the call
    // before is emptied.
    QCOMPARE(DragQueryFile(&drop, 2, name, 255), 0u);
    QVERIFY(name.isEmpty());
    // The object lives on the stack here, so finishing may empty it but must not delete it. Later
    // queries find no files.
    DragFinish(&drop);
    QCOMPARE(DragQueryFile(&drop, kDragQueryCount), 0u);
    QCOMPARE(DragQueryFile(nullptr, kDragQueryCount), 0u);
  }
};

KD_TEST(DragDropTest)
#include "DragDropTest.moc"
