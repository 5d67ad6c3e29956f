#include "platform/system/XSettings.h"

#include "platform/files/IconTheme.h"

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

xcb_atom_t Atom(xcb_connection_t* c, const QByteArray& name) {
  const TReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

QByteArray ReadXSettings(const QString& display) {
  if (display.isEmpty()) {
    return {};
  }
  int screen = 0;
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> conn(
      xcb_connect(display.toLocal8Bit().constData(), &screen), &xcb_disconnect);
  xcb_connection_t* c = conn.get();
  if (xcb_connection_has_error(c) != 0) {
    return {};
  }
  const xcb_atom_t selection = Atom(c, "_XSETTINGS_S" + QByteArray::number(screen));
  const xcb_atom_t property = Atom(c, "_XSETTINGS_SETTINGS");
  if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE) {
    return {};
  }
  const TReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
  if (!owner || owner->owner == XCB_WINDOW_NONE) {
    return {};
  }
  // The property's type is the settings atom itself.
  const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, owner->owner, property, property, 0, kMaxSettingsWords), nullptr));
  if (!reply || reply->format != 8 || reply->bytes_after != 0) {
    return {};
  }
  const int length = xcb_get_property_value_length(reply.get());
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

void UseDesktopIconTheme() {
  QString display;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    display = qEnvironmentVariable("DISPLAY");
  }
  SetUpIconTheme(XSettingsIconThemeName(ReadXSettings(display)));
}
