#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

// A local (Unix-domain) stream socket at a path, for short messages between
// copies of the program run by the same user: the listening side and a
// one-shot sender. Written on the system's sockets directly, so that the
// program needs no network library for it.

// Listens at a path. The socket file is the owner's alone (mode 0600) and
// goes when the server closes. Each peer's bytes are handed to OnMessage as
// they arrive, gathered since the peer connected (at most kMaxMessage bytes;
// a peer that sends more is dropped).
class TLocalServer final : public QObject {
 public:
  static constexpr int kMaxMessage = 4096;

  explicit TLocalServer(QObject* parent = nullptr);
  ~TLocalServer() override;

  // Replaces whatever socket file was left at `path` (the caller knows it to
  // be stale) and listens there. False, with ErrorString(), when it cannot.
  bool Listen(const QString& path);
  bool IsListening() const { return fd_ >= 0; }
  QString ErrorString() const { return error_; }

  // Stops listening, drops the peers and removes the socket file.
  void Close();

  std::function<void(const QByteArray& received)> OnMessage;

 private:
  struct TPeer {
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray received;
  };

  void Accept();
  void Read(int peer);
  void Drop(int peer);

  int fd_ = -1;
  QByteArray path_;
  QString error_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, TPeer> peers_;
};

// Connects to the server at `path`, sends `message` and closes, waiting at
// most `timeoutMs` for the connection and the sending. True when the whole
// message went out; false when nobody listens there or time ran out.
bool SendLocalMessage(const QString& path, const QByteArray& message, int timeoutMs);
