// The real program, copied into a program directory of its own and started as
// a process on a private X server: the window it shows, the file it keeps, a
// second copy that steps aside, and a close that remembers a custom position.
//
// The first test runs no window manager on the private server, so a window's
// outer rectangle is its client rectangle and nobody but the test moves or
// closes it; the second runs one, for what only a window manager decides.

#include "ProgramCopy.h"
#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef KD_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The program as a process; whatever happens, it does not outlive the test.
class TRunningProgram {
 public:
  TRunningProgram(const QString& program, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(QDir::tempPath());  // the program finds its files by its own path
    process_.start(program, {});
    process_.waitForStarted(kWait);
  }
  TRunningProgram(const TRunningProgram&) = delete;
  TRunningProgram& operator=(const TRunningProgram&) = delete;
  ~TRunningProgram() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  // The program ended on its own with exit code 0.
  bool EndsWithCode0() {
    return process_.waitForFinished(kWait) && process_.exitStatus() == QProcess::NormalExit &&
           process_.exitCode() == 0;
  }
  bool Running() const { return process_.state() == QProcess::Running; }
  QString Report() {
    return QStringLiteral("state %1, exit code %2, stderr: %3")
        .arg(process_.state())
        .arg(process_.exitCode())
        .arg(QString::fromLocal8Bit(process_.readAllStandardError()));
  }

 private:
  QProcess process_;
};

struct TWindowInfo {
  quint32 Id = 0;
  QRect Rect;
  bool Viewable = false;
};

// A window manager on the private server, for what only a window manager
// does (frames, iconic windows); gone with this object.
class TWindowManager {
 public:
  explicit TWindowManager(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    process_.waitForStarted(kWait);
  }
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;
  ~TWindowManager() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
      }
    }
  }
  bool Running() const { return process_.state() == QProcess::Running; }

 private:
  QProcess process_;
};

// The top-level windows named `name`, as the X server knows them.
QList<TWindowInfo> FindWindows(const QString& display, const QString& name) {
  QList<TWindowInfo> found;
  const QString tree = Run(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display,
                                                        QStringLiteral("-root"), QStringLiteral("-tree")});
  static const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \"(.*)\": "),
                                       QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(tree); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (match.captured(2) != name) {
      continue;
    }
    TWindowInfo info;
    info.Id = match.captured(1).toUInt(nullptr, 16);
    const QString details = Run(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display,
                                                             QStringLiteral("-id"), match.captured(1)});
    auto number = [&details](const char* label) {
      const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
      return re.match(details).captured(1).toInt();
    };
    info.Rect = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                      number("Height"));
    info.Viewable = details.contains(QStringLiteral("Map State: IsViewable"));
    found << info;
  }
  return found;
}

// Waits until exactly one window of that name is on screen.
std::optional<TWindowInfo> WaitForWindow(const QString& display, const QString& name,
                                         TRunningProgram& program) {
  const QDeadlineTimer deadline(kWait);
  while (!deadline.hasExpired() && program.Running()) {
    const QList<TWindowInfo> windows = FindWindows(display, name);
    if (windows.size() == 1 && windows.first().Viewable) {
      return windows.first();
    }
    QTest::qWait(100);
  }
  return std::nullopt;
}

#ifdef KD_HAVE_XCB
// What a window manager would do to a window: move it, ask it to close.
class TXClient {
 public:
  explicit TXClient(const QString& display)
      : connection_(xcb_connect(display.toLatin1().constData(), nullptr)) {}
  TXClient(const TXClient&) = delete;
  TXClient& operator=(const TXClient&) = delete;
  ~TXClient() { xcb_disconnect(connection_); }

  bool Ok() const { return xcb_connection_has_error(connection_) == 0; }

  void Move(quint32 window, int x, int y) {
    const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    Sync();
  }

  // The close button of a window frame: WM_DELETE_WINDOW.
  void AskToClose(quint32 window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    Sync();
  }

  // A window manager has taken over the screen (it announces itself on the root).
  bool WindowManagerReady() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, root, check, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    const bool ready = reply != nullptr && xcb_get_property_value_length(reply) >= 4;
    std::free(reply);
    return ready;
  }

  // The ICCCM state a window manager gave the window: 1 normal, 3 iconic,
  // 0 while it has set none.
  uint32_t WmState(quint32 window) {
    const xcb_atom_t state = Atom("WM_STATE");
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection_, 0, window, state, state, 0, 2);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    uint32_t value = 0;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
      value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return value;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  // A round trip: the server has carried out everything sent before it.
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_;
};
#endif

}  // namespace

class ProgramProcessTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theToolbarComesUpStaysAloneAndRemembersWhereItWasClosed() {
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"), QStringLiteral("xwininfo"));
#ifndef KD_HAVE_XCB
    QSKIP("built without xcb");
#else
    TXServer server(kScreenWidth, kScreenHeight);
    const QString display = server.Start();
    QVERIFY2(!display.isEmpty(), qPrintable(server.Errors()));

    // The program directory: the program, the files that ship beside it, and
    // two programs of the entries (copies of the icon library, so they have icons).
    TProgramCopy dir;
    QVERIFY(dir.CopyShippedFiles());
    const QString program = dir.Program();
    const QString library = dir.FilePath(QStringLiteral("KDICOLIB.DLL"));
    QVERIFY(QFile::exists(library));
    QVERIFY(QFile::copy(library, dir.FilePath(QStringLiteral("MAIL.EXE"))));
    QVERIFY(QFile::copy(library, dir.FilePath(QStringLiteral("NEWS.EXE"))));

    const QString caption = QStringLiteral("Dial-up tools");
    const QByteArray entries =
        "[AppsInfo]\nTotalNumber=3\n"
        "[App1]\nAppCaption=Mail\nAppFileName=" +
        dir.FilePath(QStringLiteral("MAIL.EXE")).toUtf8() +
        "\nAppFileIconIndex=4\n"
        "[App2]\nAppCaption=Shell\nAppFileName=/bin/sh\nAppFileDefaultLibName=" +
        library.toUtf8() +
        "\nAppFileIconIndex=2\n"
        "[App3]\nAppCaption=News\nAppFileName=" +
        dir.FilePath(QStringLiteral("NEWS.EXE")).toUtf8() + "\nAppFileIconIndex=6\n";
    const QString ini = dir.Ini();
    const QProcessEnvironment env = dir.Environment(display);

    TXClient x(display);
    QVERIFY(x.Ok());

    // 1. The bottom-right corner: the caption and size the file asks for, a
    // second copy that steps aside, a close that writes nothing.
    {
      const QByteArray text =
          "[Settings]\nToolBarCaption=" + caption.toUtf8() + "\nWindowPlacement=4\n" + entries;
      QVERIFY(WriteFile(ini, text));
      TRunningProgram toolbar(program, env);
      const std::optional<TWindowInfo> window = WaitForWindow(display, caption, toolbar);
      QVERIFY2(window, qPrintable(toolbar.Report()));
      // Eight buttons on a 48-pixel pitch and the command column: 458 wide.
      QCOMPARE(window->Rect, QRect(kScreenWidth - 458, kScreenHeight - 68, 458, 68));
      QCOMPARE(ReadFile(ini), text);

      TRunningProgram second(program, env);
      QVERIFY2(second.EndsWithCode0(), qPrintable(second.Report()));
      QCOMPARE(FindWindows(display, caption).size(), 1);
      QVERIFY(toolbar.Running());

      // The running copy listens beside its lock, and takes its socket along.
      const QStringList socketFilter{QStringLiteral("*.socket")};
      QCOMPARE(QDir(dir.RuntimeDir()).entryList(socketFilter, QDir::System).size(), 1);
      x.AskToClose(window->Id);
      QVERIFY2(toolbar.EndsWithCode0(), qPrintable(toolbar.Report()));
      QCOMPARE(ReadFile(ini), text);
      QVERIFY(FindWindows(display, caption).isEmpty());
      QCOMPARE(QDir(dir.RuntimeDir()).entryList(socketFilter, QDir::System), QStringList());
    }

    // 2. A custom position: the toolbar starts there, is moved, and the close
    // writes where it was moved to and nothing else.
    {
      const QByteArray text = "[Settings]\nToolBarCaption=" + caption.toUtf8() +
                              "\nWindowPlacement=5\nWindowPlacementX=40\nWindowPlacementY=50\n" + entries;
      QVERIFY(WriteFile(ini, text));
      TRunningProgram toolbar(program, env);
      const std::optional<TWindowInfo> window = WaitForWindow(display, caption, toolbar);
      QVERIFY2(window, qPrintable(toolbar.Report()));
      QCOMPARE(window->Rect, QRect(40, 50, 458, 68));
      QCOMPARE(ReadFile(ini), text);

      x.Move(window->Id, 300, 400);
      QCOMPARE(FindWindows(display, caption).value(0).Rect.topLeft(), QPoint(300, 400));
      x.AskToClose(window->Id);
      QVERIFY2(toolbar.EndsWithCode0(), qPrintable(toolbar.Report()));
      QByteArray moved = text;
      moved.replace("WindowPlacementX=40\nWindowPlacementY=50\n",
                    "WindowPlacementX=300\nWindowPlacementY=400\n");
      QCOMPARE(ReadFile(ini), moved);
    }

    // 3. No kelpdock.ini beside the program, as for a fresh build: the file in
    // the configuration folder is read and written, and an icon library path
    // into a build folder that is gone finds the library beside the program
    // (no dialog about a missing icon holds the start up).
    {
      QVERIFY(QFile::remove(ini));
      QTemporaryDir config;
      QProcessEnvironment configured = env;
      configured.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
      const QString file = config.filePath(QStringLiteral("kelpdock/kelpdock.ini"));
      QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("kelpdock"))));
      QByteArray text = "[Settings]\nToolBarCaption=" + caption.toUtf8() +
                        "\nWindowPlacement=5\nWindowPlacementX=60\nWindowPlacementY=70\n" + entries;
      text.replace(library.toUtf8(), "/gone/build/default/bin/KDICOLIB.DLL");
      QVERIFY(WriteFile(file, text));
      TRunningProgram toolbar(program, configured);
      const std::optional<TWindowInfo> window = WaitForWindow(display, caption, toolbar);
      QVERIFY2(window, qPrintable(toolbar.Report()));
      QCOMPARE(window->Rect, QRect(60, 70, 458, 68));
      x.Move(window->Id, 200, 100);
      QCOMPARE(FindWindows(display, caption).value(0).Rect.topLeft(), QPoint(200, 100));
      x.AskToClose(window->Id);
      QVERIFY2(toolbar.EndsWithCode0(), qPrintable(toolbar.Report()));
      QVERIFY(ReadFile(file).contains("\nWindowPlacementX=200\nWindowPlacementY=100\n"));
      QVERIFY(!QFile::exists(ini));
    }
#endif
  }

  // "Minimize At Start" as the window manager sees it, in every corner: the
  // window stays iconic once the frame has arrived round it.
  void startsIconicInEveryCornerUnderAWindowManager() {
    KD_SKIP_WITHOUT_PROGRAMS(QStringLiteral("Xvfb"), QStringLiteral("xwininfo"), QStringLiteral("openbox"));
#ifndef KD_HAVE_XCB
    QSKIP("built without xcb");
#else
    TXServer server(kScreenWidth, kScreenHeight);
    const QString display = server.Start();
    QVERIFY2(!display.isEmpty(), qPrintable(server.Errors()));
    TWindowManager manager(display);
    QVERIFY(manager.Running());

    TProgramCopy dir;
    QVERIFY(dir.Ok());
    const QString program = dir.Program();
    const QString ini = dir.Ini();
    const QProcessEnvironment env = dir.Environment(display);
    TXClient x(display);
    QVERIFY(x.Ok());
    QTRY_VERIFY_WITH_TIMEOUT(x.WindowManagerReady(), kWait);

    constexpr uint32_t kIconic = 3;
    const QString caption = QStringLiteral("Minimised toolbar");
    for (const int placement : {0, 1, 3, 4}) {
      QVERIFY(WriteFile(ini, "[Settings]\nToolBarCaption=" + caption.toUtf8() +
                                 "\nWindowViewSettings=2\nWindowPlacement=" + QByteArray::number(placement) +
                                 "\n"));
      TRunningProgram toolbar(program, env);
      uint32_t state = 0;
      quint32 id = 0;
      const QDeadlineTimer deadline(kWait);
      while (state != kIconic && !deadline.hasExpired() && toolbar.Running()) {
        QTest::qWait(100);
        const QList<TWindowInfo> windows = FindWindows(display, caption);
        id = windows.size() == 1 ? windows.first().Id : 0;
        state = id != 0 ? x.WmState(id) : 0;
      }
      QVERIFY2(state == kIconic, qPrintable(QStringLiteral("placement %1: WM_STATE %2; %3")
                                                .arg(placement)
                                                .arg(state)
                                                .arg(toolbar.Report())));
      // The frame arrives after the window is managed; what follows it must
      // not restore the window.
      QTest::qWait(1500);
      QVERIFY2(x.WmState(id) == kIconic, qPrintable(QStringLiteral("placement %1 restored").arg(placement)));
    }
#endif
  }
};

KD_TEST(ProgramProcessTest)
#include "ProgramProcessTest.moc"
