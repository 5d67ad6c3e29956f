/*
 * Tells whether a lock key is on from the indicators of an X keyboard. The connection is made on
 * the first query for a lock key: it finds which bit each key lights, subscribes to changes and
 * fetches the starting state. From then on a query empties the queue of waiting events into a
 * cached state word and tests one bit of it. A failed or lost connection is not tried again, and
 * the keys then read as off.
 */
#include "platform/system/LockKeys.h"

#include "platform/base/Seam.h"
#include "platform/system/Xkb.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

namespace {

// The indicators of the core keyboard, followed through XKB's indicator
// events: a read costs a non-blocking look at the connection, no round trip.
class TXkbLockKeys final : public ILockKeys {
 public:
  explicit TXkbLockKeys(QByteArray display) : display_(std::move(display)) {}
  ~TXkbLockKeys() override {
    if (conn_ != nullptr) {
      xcb_disconnect(conn_);
    }
  }

  bool Toggled(int virtKey) override {
    int bit = -1;
    if (virtKey == VK_CAPITAL)
      bit = capsBit_;
    else if (virtKey == VK_NUMLOCK)
      bit = numBit_;
    else if (virtKey == VK_SCROLL)
      bit = scrollBit_;
    else
      return false;
    if (!Ready()) {
      return false;
    }
    // Reading events may be what reveals a lost connection, hence the second Ready below.
    Poll();
    return bit >= 0 && Ready() && (state_ & (1U << bit)) != 0;
  }

 private:
  bool Ready() {
    if (!tried_) {
      // Set before the attempt, so each object connects at most once and an unreachable display
      // does not slow every query.
      tried_ = true;
      Connect();
    }
    return conn_ != nullptr && xcb_connection_has_error(conn_) == 0;
  }

  void Connect() {
    // xcb would take an empty name to mean the DISPLAY variable; here it means no display at all.
    if (display_.isEmpty()) {
      return;
    }
    xcb_connection_t* c = xcb_connect(display_.constData(), nullptr);
    // xcb_connect returns an object even when it fails, and that object must still be released.
    if (xcb_connection_has_error(c) != 0) {
      xcb_disconnect(c);
      return;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xkb_id);
    // XKB wants this handshake before its other requests. The reply is the caller's to free, while
    // the extension data above belongs to the connection.
    xcb_xkb_use_extension_reply_t* use =
        ext != nullptr && ext->present != 0
            ? xcb_xkb_use_extension_reply(
                  c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr)
            : nullptr;
    if (use == nullptr || use->supported == 0) {
      std::free(use);
      xcb_disconnect(c);
      return;
    }
    std::free(use);
    xkbEvent_ = ext->first_event;
    conn_ = c;
    FindIndicators();
    const uint16_t device = XCB_XKB_ID_USE_CORE_KBD;
    // Events are selected before the state is read. A change between the two then waits in the
    // queue; the other way round it would be lost.
    xcb_xkb_select_events(conn_, device, XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0, 0, nullptr);
    xcb_xkb_get_indicator_state_reply_t* st =
        xcb_xkb_get_indicator_state_reply(conn_, xcb_xkb_get_indicator_state(conn_, device), nullptr);
    if (st != nullptr) {
      state_ = st->state;
      std::free(st);
    }
  }

  // Which indicator bit each lock key lights, by the indicators' names.
  void FindIndicators() {
    const char* names[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i) {
      // All three requests go out before the first reply is awaited, which saves round trips. The
      // 1 asks for existing atoms only, so an unknown name yields none instead of being created.
      cookies[i] = xcb_intern_atom(conn_, 1, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    xcb_atom_t atoms[3] = {XCB_ATOM_NONE, XCB_ATOM_NONE, XCB_ATOM_NONE};
    for (int i = 0; i < 3; ++i) {
      if (xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(conn_, cookies[i], nullptr)) {
        atoms[i] = r->atom;
        std::free(r);
      }
    }
    xcb_xkb_get_names_reply_t* reply = xcb_xkb_get_names_reply(
        conn_, xcb_xkb_get_names(conn_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_INDICATOR_NAMES),
        nullptr);
    if (reply == nullptr) {
      return;
    }
    xcb_xkb_get_names_value_list_t list{};
    xcb_xkb_get_names_value_list_unpack(xcb_xkb_get_names_value_list(reply), reply->nTypes, reply->indicators,
                                        reply->virtualMods, reply->groupNames, reply->nKeys,
                                        reply->nKeyAliases, reply->nRadioGroups, reply->which, &list);
    // The reply packs names only for the bits set in indicators, so k counts set bits. With bits
    // 1, 2 and 4 set, names 0, 1 and 2 belong to them in that order.
    int k = 0;
    for (int bit = 0; bit < 32; ++bit) {
      if ((reply->indicators & (1U << bit)) == 0) {
        continue;
      }
      const xcb_atom_t name = list.indicatorNames[k++];
      // An unnamed indicator would otherwise equal a lock key whose atom was not found.
      if (name == XCB_ATOM_NONE) {
        continue;
      }
      if (name == atoms[0]) capsBit_ = bit;
      if (name == atoms[1]) numBit_ = bit;
      if (name == atoms[2]) scrollBit_ = bit;
    }
    // The unpacked list points into the reply, so this has to wait until the loop is done.
    std::free(reply);
  }

  void Poll() {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
      // The mask removes the bit that marks events sent by other clients. XKB uses one event code
      // for all its events, and xkbType tells them apart.
      if ((ev->response_type & 0x7F) == xkbEvent_) {
        const auto* any = reinterpret_cast<const xcb_xkb_indicator_state_notify_event_t*>(ev);
        if (any->xkbType == XCB_XKB_INDICATOR_STATE_NOTIFY) {
          // Each event carries the state of all indicators, so the last one read is enough.
          state_ = any->state;
        }
      }
      std::free(ev);
    }
  }

  QByteArray display_;
  bool tried_ = false;
  xcb_connection_t* conn_ = nullptr;
  uint8_t xkbEvent_ = 0;
  uint32_t state_ = 0;
  // Bit numbers within state_; -1 as long as no indicator of that name has been found.
  int capsBit_ = -1;
  int numBit_ = -1;
  int scrollBit_ = -1;
};

}  // namespace

ILockKeys& ILockKeys::Real() {
  // Built on the first call and kept to the end of the program, so a later change of DISPLAY has
  // no effect.
  static TXkbLockKeys real(qgetenv("DISPLAY"));
  return real;
}

std::unique_ptr<ILockKeys> XkbLockKeys(const QString& display) {
  return std::make_unique<TXkbLockKeys>(display.toLocal8Bit());
}

// Only the toggle bit is reported; the high bit, which on Windows means the key is held down,
// stays clear.
int16_t GetKeyState(int virtKey) { return Seam<ILockKeys>::Get().Toggled(virtKey) ? 1 : 0; }
