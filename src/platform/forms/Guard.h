#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QString;

// The boundary between Qt and our handlers. Every handler, timer tick and hook
// is entered through RunGuarded: an EPlatformError (or any other standard
// exception) raised inside ends that handler and is shown in the standard
// error box (its message, an OK button, a stop icon, the application title as
// caption, owned by the active window), and the program goes on. No exception
// crosses a Qt frame.
//
// The error goes to the reporter that the application object installs (its
// OnException, else the standard box with the application title); before
// there is one, the box shows without a caption. TProgramEnded (ExitProcs.h),
// which only a test's IProgramEnd throws, is passed on unchanged so the test
// sees where the program ended. Returns true when the handler ran to its end.
bool RunGuarded(const std::function<void()>& handler);

// How RunGuarded reports what it caught. A reporter that throws a standard
// exception falls back to the standard box.
using TErrorReporter = std::function<void(const QString& message)>;
void SetErrorReporter(TErrorReporter reporter);

// The standard error box: the message, an OK button, a stop icon, `caption`,
// owned by the active modal dialog or else the active window.
void ShowErrorBox(const QString& message, const QString& caption);

// A slot for connect() that enters `handler` through RunGuarded. The handler
// gets the signal's arguments when it takes them, else none:
//   connect(button, &QPushButton::clicked, this, Guarded([this] { Use_BtnClick(); }));
// The slot object behind Guarded. Qt finds how many of a signal's arguments a
// slot takes by trying the counts in turn, so each call operator says by its
// constraint which counts it accepts.
template <class Handler>
struct TGuardedSlot {
  Handler handler;

  template <class... Args>
  requires std::is_invocable_v<const Handler&, const Args&...>
  void operator()(const Args&... args) const {
    const auto arguments = std::forward_as_tuple(args...);
    RunGuarded([&] { std::apply(handler, arguments); });
  }

  template <class... Args>
  requires(sizeof...(Args) > 0 && !std::is_invocable_v<const Handler&, const Args&...> &&
           std::is_invocable_v<const Handler&>) void
  operator()(const Args&... /*ignored*/) const {
    RunGuarded([this] { handler(); });
  }
};

template <class Handler>
auto Guarded(Handler handler) {
  return TGuardedSlot<Handler>{std::move(handler)};
}
