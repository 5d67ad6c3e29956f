#pragma once

#include "platform/forms/Guard.h"

#include <algorithm>
#include <cstdint>

// What the toolbar window and its commands share.

namespace mainwin {

constexpr int kPitch = 48;  // every entry button stands on this pitch
constexpr int kMaxEntries = 100;

// The number of buttons a strip of this width shows.
inline int16_t CountForWidth(int width) { return static_cast<int16_t>(std::max(0, (width - 2) / kPitch)); }

// A window's method as a handler entered through RunGuarded, taking the
// arguments its caller passes.
template <class Window, class... Args>
auto GuardedMethod(Window* window, void (Window::*method)(Args...)) {
  return Guarded([window, method](Args... args) { (window->*method)(args...); });
}

}  // namespace mainwin
