/*
 * Carries short messages over Unix-domain stream sockets, with a server driven by the Qt event
 * loop and a sender that blocks up to a deadline. A notifier on the listening socket leads to
 * Accept, which gives each peer a notifier of its own leading to Read; Read gathers the bytes and
 * calls OnMessage, and Drop ends the peer. The sockets are non-blocking, so the accept and read
 * loops run until nothing is waiting. OnMessage gets all bytes gathered so far, so its handler
 * must cope with an unfinished message and with the same beginning again.
 */
#include "platform/system/LocalSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString SystemError(const char* what, int error) {
  return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// The address of a path, or false when the path does not fit in one.
bool AddressOf(const QByteArray& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The size must stay below that of sun_path so that a zero byte from the memset still ends the
  // path. A zero inside the path would cut it short, so that is refused too.
  if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path) || path.contains('\0')) {
    return false;
  }
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  return true;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    // Asked afresh on each round, so a signal that interrupts poll does not start the full wait
    // again. A negative value means no deadline, which poll takes as -1.
    const qint64 left = deadline.remainingTime();
    const int ready = ::poll(&entry, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30)));
    if (ready > 0) {
      // An error or hang-up alone is a failure; when it comes together with the wanted event, the
      // caller's next socket call finds out.
      return (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 || (entry.revents & events) != 0;
    }
    if (ready == 0 || errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

TLocalServer::TLocalServer(QObject* parent) : QObject(parent) {}

TLocalServer::~TLocalServer() { Close(); }

bool TLocalServer::Listen(const QString& path) {
  Close();
  error_.clear();
  const QByteArray native = QFile::encodeName(path);
  sockaddr_un address{};
  if (!AddressOf(native, address)) {
    error_ = QStringLiteral("the socket path is too long");
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error_ = SystemError("socket", errno);
    return false;
  }
  ::unlink(native.constData());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error_ = SystemError("bind", errno);
    ::close(fd);
    return false;
  }
  // Only the owner may connect; the directory it lies in is private as well.
  if (::chmod(native.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
    error_ = SystemError("listen", errno);
    ::close(fd);
    ::unlink(native.constData());
    return false;
  }
  // The members are set only after every step has succeeded. A failed Listen therefore leaves
  // IsListening false and gives Close nothing to remove.
  fd_ = fd;
  path_ = native;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
  return true;
}

void TLocalServer::Close() {
  while (!peers_.empty()) {
    Drop(peers_.begin()->first);
  }
  notifier_.reset();
  // A second Close finds fd_ at -1 and leaves the path alone, even if another server has put its
  // socket file there since.
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.constData());
    path_.clear();
  }
}

void TLocalServer::Accept() {
  for (;;) {
    const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) {
      return;  // none waiting (or the peer gave up already)
    }
    TPeer& entry = peers_[peer];
    entry.notifier = std::make_unique<QSocketNotifier>(peer, QSocketNotifier::Read);
    // The lambda holds the descriptor, not the entry; Read looks the peer up again and returns
    // when it is gone.
    connect(entry.notifier.get(), &QSocketNotifier::activated, this, [this, peer] { Read(peer); });
  }
}

void TLocalServer::Read(int peer) {
  const auto it = peers_.find(peer);
  if (it == peers_.end()) {
    return;
  }
  char buffer[512];
  bool more = false;
  for (;;) {
    const ssize_t n = ::read(peer, buffer, sizeof buffer);
    if (n > 0) {
      it->second.received.append(buffer, qsizetype(n));
      more = true;
      // The limit counts everything since the peer connected, not just this round, and an overlong
      // peer is dropped without calling OnMessage.
      if (it->second.received.size() > kMaxMessage) {
        Drop(peer);  // no message of ours is that long
        return;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    const bool ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    // Copied before Drop, which erases the entry that holds the bytes.
    const QByteArray received = it->second.received;
    if (ended) {
      Drop(peer);
    }
    // Without new bytes there is no call. A peer that sends "abc", later "de", and later still
    // closes gives "abc", then "abcde", and nothing for the close.
    if (more && OnMessage) {
      OnMessage(received);  // last: the handler may close the server
    }
    return;
  }
}

void TLocalServer::Drop(int peer) {
  const auto it = peers_.find(peer);
  if (it == peers_.end()) {
    return;
  }
  // The notifier goes before the descriptor is closed, so that it never watches a closed number or
  // one already given to another file.
  it->second.notifier.reset();
  ::close(peer);
  peers_.erase(it);
}

bool SendLocalMessage(const QString& path, const QByteArray& message, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  sockaddr_un address{};
  if (!AddressOf(QFile::encodeName(path), address)) {
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return false;
  }
  bool sent = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
      ((errno == EAGAIN || errno == EINPROGRESS) && WaitFor(fd, POLLOUT, deadline))) {
    int error = 0;
    socklen_t length = sizeof error;
    // Being writable does not say whether a pending connection succeeded; SO_ERROR holds its
    // outcome.
    sent = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    qsizetype at = 0;
    while (sent && at < message.size()) {
      // MSG_NOSIGNAL turns a peer that has closed into an error result instead of a SIGPIPE, which
      // would by default end the program. A send may take only part, so the loop goes on from at;
      // an empty message skips it and counts as sent once connected.
      const ssize_t n = ::send(fd, message.constData() + at, size_t(message.size() - at), MSG_NOSIGNAL);
      if (n > 0) {
        at += n;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline)) {
        continue;
      } else {
        sent = false;
      }
    }
  }
  ::close(fd);
  return sent;
}
