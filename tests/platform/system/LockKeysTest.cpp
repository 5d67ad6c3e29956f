#include "platform/system/LockKeys.h"
#include "platform/system/Xkb.h"
#include "support/TestRegistry.h"
#include "support/XServer.h"

#include <QDeadlineTimer>
#include <QTest>

#include <cstdlib>
#include <cstring>

namespace {

// Waits until the reader sees the key as wanted; indicator changes come as
// events, a moment after the request.
bool BecomesToggled(ILockKeys& keys, int key, bool on) {
  QDeadlineTimer deadline(5000);
  while (keys.Toggled(key) != on) {
    if (deadline.hasExpired()) {
      return false;
    }
    QTest::qWait(10);
  }
  return true;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return atom;
}

}  // namespace

class LockKeysTest : public QObject {
  Q_OBJECT

  TXServer xvfb_{320, 200};
  QString display_;

 private Q_SLOTS:
  void initTestCase() {
    if (MissingPrograms({QStringLiteral("Xvfb")}).isEmpty()) {
      display_ = xvfb_.Start();
      QVERIFY2(!display_.isEmpty(), qPrintable(xvfb_.Errors()));
    }
  }

  void withoutAServerEveryKeyIsOff() {
    for (const QString& display : {QString(), QStringLiteral(":32123")}) {
      const auto keys = XkbLockKeys(display);
      for (const int key : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}) {
        QVERIFY(!keys->Toggled(key));
      }
    }
  }

  // The keyboard indicators of a real X server, switched by another client.
  void indicatorsOfTheServer() {
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"));
    const auto keys = XkbLockKeys(display_);
    QVERIFY(!keys->Toggled(VK_CAPITAL));
    QVERIFY(!keys->Toggled(VK_NUMLOCK));
    QVERIFY(!keys->Toggled(VK_SCROLL));

    xcb_connection_t* c = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    QVERIFY(xcb_connection_has_error(c) == 0);
    std::free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    // Caps Lock lights with the locked Lock modifier, Num Lock with Mod2.
    xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_LOCK, 0, 0, 0, 0, 0);
    xcb_flush(c);
    QVERIFY(BecomesToggled(*keys, VK_CAPITAL, true));
    QVERIFY(!keys->Toggled(VK_NUMLOCK));
    xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2, XCB_MOD_MASK_2,
                             0, 0, 0, 0, 0);
    xcb_flush(c);
    QVERIFY(BecomesToggled(*keys, VK_NUMLOCK, true));
    QVERIFY(BecomesToggled(*keys, VK_CAPITAL, false));
    // Scroll Lock has no modifier; its indicator is set by name.
    xcb_xkb_set_named_indicator(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                XCB_XKB_ID_DFLT_XI_ID, Atom(c, "Scroll Lock"), 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                0);
    xcb_flush(c);
    QVERIFY(BecomesToggled(*keys, VK_SCROLL, true));
    QVERIFY(!keys->Toggled(0x41));  // not a lock key
    xcb_disconnect(c);
  }
};

KD_TEST(LockKeysTest)
#include "LockKeysTest.moc"
