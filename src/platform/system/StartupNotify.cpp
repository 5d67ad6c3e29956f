/*
 * Tells the desktop that a program is being started, and later that the start is over, by
 * broadcasting startup messages on the X root window. BeginLaunchFeedback builds an id that
 * contains the server's time, sends a "new" message when asked to announce, and returns the id;
 * EndLaunchFeedback takes that id and sends the matching "remove". Both build their text with
 * LaunchMessage and send it as fixed-size pieces over one shared xcb connection, holding a mutex
 * throughout. When there is no usable display, the id is empty and nothing is sent.
 */
#include "platform/system/StartupNotify.h"

#include <QFileInfo>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <poll.h>
#include <unistd.h>

namespace {

// An X client message in format 8 carries exactly 20 data bytes, so this cannot be changed freely.
constexpr int kPieceBytes = 20;
// The X server answers a property change at once; this only bounds a hang.
constexpr int kServerTimeWaitMSec = 500;

// An empty value becomes "" and a value with a space, quote or backslash is wrapped in quotes,
// with a backslash before each inner quote and backslash: My "App" gives "My \"App\"". Anything
// else passes unchanged.
QByteArray Quoted(const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  bool plain = !utf8.isEmpty();
  for (const char c : utf8) {
    plain = plain && c != ' ' && c != '"' && c != '\\';
  }
  if (plain) {
    return utf8;
  }
  QByteArray out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + '"';
}

// Our own connection for the messages, apart from the toolkit's, with a
// small window that sends them and tells the server's time.
class TFeedbackConnection {
 public:
  // The connection to the display DISPLAY names now (a new one when it
  // names another than before).
  static TFeedbackConnection& Get() {
    static std::unique_ptr<TFeedbackConnection> connection;
    const QByteArray display = qgetenv("DISPLAY");
    // Callers hold FeedbackMutex, since a changed DISPLAY destroys the old connection and every
    // reference to it. A connection that failed is kept as well, so it is not tried again while
    // DISPLAY stays the same.
    if (connection == nullptr || connection->display_ != display) {
      connection.reset(new TFeedbackConnection(display));
    }
    return *connection;
  }
  ~TFeedbackConnection() {
    if (conn_ != nullptr) {
      xcb_disconnect(conn_);
    }
  }
  TFeedbackConnection(const TFeedbackConnection&) = delete;
  TFeedbackConnection& operator=(const TFeedbackConnection&) = delete;

  // ServerTime and Send use conn_ unchecked, so callers test this first.
  bool Ready() const { return conn_ != nullptr && xcb_connection_has_error(conn_) == 0; }

  // The server's time now: the time stamp of a change to our own window.
  uint32_t ServerTime() {
    const char byte = 0;
    // Appending zero bytes leaves the property's text alone but still makes the server report a
    // change, and that event carries the time.
    xcb_change_property(conn_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, &byte);
    xcb_flush(conn_);
    pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
    for (int waited = 0; waited <= kServerTimeWaitMSec; waited += 10) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
        // The mask drops the top bit, which marks events sent by another client.
        const bool ours = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
        const uint32_t time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (ours) {
          return time;
        }
      }
      if (!Ready() || ::poll(&fd, 1, 10) < 0) {
        break;
      }
    }
    // This is 0, so an id made after a timeout ends in _TIME0.
    return XCB_CURRENT_TIME;
  }

  void Send(const QByteArray& message) {
    bool first = true;
    for (const QByteArray& piece : LaunchMessagePieces(message)) {
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 8;
      event.window = window_;
      // The first piece has its own type so that a receiver knows where a message starts; all
      // pieces name the same window, which lets it join them.
      event.type = first ? begin_ : info_;
      // Reads a full 20 bytes, which relies on LaunchMessagePieces padding the last piece.
      std::memcpy(event.data.data8, piece.constData(), kPieceBytes);
      xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
      first = false;
    }
    xcb_flush(conn_);
  }

  int Screen() const { return screen_; }

 private:
  explicit TFeedbackConnection(QByteArray display) : display_(std::move(display)) {
    if (display_.isEmpty()) {
      return;
    }
    xcb_connection_t* c = xcb_connect(display_.constData(), &screen_);
    if (xcb_connection_has_error(c) != 0) {
      // xcb_connect returns an object even on failure, and it has to be released too.
      xcb_disconnect(c);
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_ && it.rem > 0; ++i) {
      xcb_screen_next(&it);
    }
    if (it.rem == 0) {
      xcb_disconnect(c);
      return;
    }
    root_ = it.data->root;
    window_ = xcb_generate_id(c);
    // The values must follow the order of the mask bits: override-redirect first, which keeps the
    // window manager away, then the event mask that ServerTime depends on.
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, root_, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    begin_ = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    info_ = Atom(c, "_NET_STARTUP_INFO");
    // Set last, so every early return above leaves Ready false.
    conn_ = c;
  }

  static xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  QByteArray display_;
  xcb_connection_t* conn_ = nullptr;
  int screen_ = 0;
  xcb_window_t root_ = 0;
  xcb_window_t window_ = 0;
  xcb_atom_t begin_ = XCB_ATOM_NONE;
  xcb_atom_t info_ = XCB_ATOM_NONE;
};

// Guards the shared connection and keeps the pieces of two messages from mixing.
std::mutex& FeedbackMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// Kind "remove" with an ID of abc gives: remove: ID=abc
QByteArray LaunchMessage(const QByteArray& kind, const QList<QPair<QByteArray, QString>>& fields) {
  QByteArray message = kind + ':';
  for (const auto& [key, value] : fields) {
    message += ' ' + key + '=' + Quoted(value);
  }
  return message;
}

QList<QByteArray> LaunchMessagePieces(const QByteArray& message) {
  // The text ends with a NUL, which must travel too.
  QByteArray text = message + '\0';
  QList<QByteArray> pieces;
  for (qsizetype at = 0; at < text.size(); at += kPieceBytes) {
    QByteArray piece = text.mid(at, kPieceBytes);
    // With the NUL, a 19-byte message fills one piece exactly, while a 20-byte one needs a second
    // piece holding only NULs.
    piece.append(QByteArray(kPieceBytes - piece.size(), '\0'));
    pieces << piece;
  }
  return pieces;
}

QByteArray BeginLaunchFeedback(const QString& program, const TLaunchFeedback& feedback) {
  const std::lock_guard<std::mutex> lock(FeedbackMutex());
  TFeedbackConnection& x = TFeedbackConnection::Get();
  if (!x.Ready()) {
    return {};
  }
  static std::atomic<unsigned> sequence{0};
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  QString binary = QFileInfo(program).fileName();
  binary.replace(QLatin1Char(' '), QLatin1Char('_'));
  const uint32_t time = x.ServerTime();
  // The process number, host and sequence keep ids apart, as in
  // kelpdock-4242-host-my_app-1_TIME98765.
  const QByteArray id = "kelpdock-" + QByteArray::number(::getpid()) + '-' + QByteArray(host) + '-' +
                        binary.toUtf8() + '-' + QByteArray::number(++sequence) + "_TIME" +
                        QByteArray::number(time);
  if (feedback.Announce) {
    QList<QPair<QByteArray, QString>> fields{{"ID", QString::fromUtf8(id)},
                                             {"NAME", feedback.Name.isEmpty() ? binary : feedback.Name},
                                             {"SCREEN", QString::number(x.Screen())},
                                             {"BIN", QFileInfo(program).fileName()}};
    if (!feedback.Icon.isEmpty()) {
      fields.append({"ICON", feedback.Icon});
    }
    fields.append({"TIMESTAMP", QString::number(time)});
    x.Send(LaunchMessage("new", fields));
  }
  // The id is returned even when nothing was announced.
  return id;
}

void EndLaunchFeedback(const QByteArray& id) {
  if (id.isEmpty()) {
    return;
  }
  const std::lock_guard<std::mutex> lock(FeedbackMutex());
  TFeedbackConnection& x = TFeedbackConnection::Get();
  if (x.Ready()) {
    x.Send(LaunchMessage("remove", {{"ID", QString::fromUtf8(id)}}));
  }
}
