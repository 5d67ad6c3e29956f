#include "platform/system/XSettings.h"

#include "platform/files/IconTheme.h"

#include <qguiapplication_platform.h>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// No daemon publishes more than a few KiB; a larger property is not read.
constexpr uint32_t kMaxSettingsWords = 1U << 18;

struct TFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFree>;

// An error comes back here, not as an event: on Qt's connection an event
// would be reported as a fault of Qt's (the owner's window may be gone).
struct TError {
  xcb_generic_error_t* error = nullptr;
  ~TError() { std::free(error); }
  xcb_generic_error_t** operator&() { return &error; }
};

xcb_atom_t AtomOf(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
  TError error;
  const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, &error));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* c, const QByteArray& name) {
  return xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData());
}

}  // namespace

QByteArray ReadXSettings(xcb_connection_t* c, int screen) {
  // Both names are asked before either answer is awaited: one round trip.
  const xcb_intern_atom_cookie_t askSelection = AskAtom(c, "_XSETTINGS_S" + QByteArray::number(screen));
  const xcb_intern_atom_cookie_t askProperty = AskAtom(c, "_XSETTINGS_SETTINGS");
  const xcb_atom_t selection = AtomOf(c, askSelection);
  const xcb_atom_t property = AtomOf(c, askProperty);
  if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE) {
    return {};
  }
  TError ownerError;
  const TReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), &ownerError));
  if (!owner || owner->owner == XCB_WINDOW_NONE) {
    return {};
  }
  // The property's type is the settings atom itself.
  TError propertyError;
  const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, owner->owner, property, property, 0, kMaxSettingsWords), &propertyError));
  if (!reply || reply->format != 8 || reply->bytes_after != 0) {
    return {};
  }
  const int length = xcb_get_property_value_length(reply.get());
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

QByteArray ReadXSettings(const QString& display) {
  if (display.isEmpty()) {
    return {};
  }
  int screen = 0;
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> conn(
      xcb_connect(display.toLocal8Bit().constData(), &screen), &xcb_disconnect);
  if (xcb_connection_has_error(conn.get()) != 0) {
    return {};
  }
  return ReadXSettings(conn.get(), screen);
}

void UseDesktopIconTheme() {
  QByteArray settings;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // Over Qt's own connection: a connection of our own would cost its
    // set-up at every start.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QByteArray display = qgetenv("DISPLAY");
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    const bool parsed = xcb_parse_display(display.constData(), &host, &number, &screen) != 0;
    std::free(host);
    if (x11 != nullptr && x11->connection() != nullptr && parsed) {
      settings = ReadXSettings(x11->connection(), screen);
    } else {
      settings = ReadXSettings(QString::fromLocal8Bit(display));
    }
  }
  SetUpIconTheme(XSettingsIconThemeName(settings));
}
