#include "XServer.h"
#include "platform/files/IconTheme.h"
#include "platform/system/XSettings.h"
#include "support/TestRegistry.h"

#include <QStandardPaths>
#include <QTest>

#ifdef KD_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

// The X settings daemon's icon theme, read from a real X server the way a
// settings daemon publishes it: a window owns the screen's settings selection
// and holds the settings in a property.
class XSettingsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theDaemonsIconThemeIsRead() {
#ifndef KD_HAVE_XCB
    QSKIP("needs xcb");
#else
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"));
    TXServer server(320, 240);
    const QString display = server.Start();
    QVERIFY2(!display.isEmpty(), qPrintable(server.Errors()));
    QCOMPARE(ReadXSettings(display), QByteArray());  // no daemon runs yet

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    QCOMPARE(xcb_connection_has_error(c), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto atom = [c](const QByteArray& name) {
      xcb_intern_atom_reply_t* r =
          xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
      const xcb_atom_t a = r->atom;
      std::free(r);
      return a;
    };
    const xcb_atom_t settings = atom("_XSETTINGS_SETTINGS");
    // Little-endian, serial 1, one string setting.
    QByteArray bytes("\0\0\0\0\1\0\0\0\1\0\0\0", 12);
    bytes += QByteArray("\1\0\x11\0", 4) + QByteArray("Net/IconThemeName\0\0\0", 20) +
             QByteArray("\0\0\0\0", 4) + QByteArray("\7\0\0\0", 4) + QByteArray("kdfix-x\0", 8);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, settings, settings, 8, uint32_t(bytes.size()),
                        bytes.constData());
    xcb_set_selection_owner(c, window, atom("_XSETTINGS_S" + QByteArray::number(screenNumber)),
                            XCB_CURRENT_TIME);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // all of it has reached the server

    const QByteArray read = ReadXSettings(display);
    QCOMPARE(read, bytes);
    // Over a connection already made, as at start over Qt's, the same, and
    // nothing is left behind on it.
    QCOMPARE(ReadXSettings(c, screenNumber), bytes);
    QCOMPARE(xcb_poll_for_event(c), nullptr);
    QCOMPARE(XSettingsIconThemeName(read), QStringLiteral("kdfix-x"));
    xcb_disconnect(c);
    QCOMPARE(ReadXSettings(QStringLiteral(":999")), QByteArray());  // no such display
#endif
  }
};

KD_TEST(XSettingsTest)
#include "XSettingsTest.moc"
