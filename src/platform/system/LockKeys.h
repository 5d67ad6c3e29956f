#pragma once

// The keyboard's lock keys, read from the X server's keyboard indicators
// (XKB). Without an X server (or without XKB) every key reads as off.

#include <QString>

#include <cstdint>
#include <memory>

// Virtual key codes of the lock keys (the other keys' codes are with the
// application object).
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_NUMLOCK = 0x90;
constexpr uint16_t VK_SCROLL = 0x91;

class ILockKeys {
 public:
  virtual ~ILockKeys() = default;
  // Whether the lock key's indicator is on; false for any other key.
  virtual bool Toggled(int virtKey) = 0;
  static ILockKeys& Real();
};

// Lock keys for tests: each is off until set.
class TFixedLockKeys final : public ILockKeys {
 public:
  void Set(int virtKey, bool on) {
    if (virtKey == VK_CAPITAL) caps_ = on;
    if (virtKey == VK_NUMLOCK) num_ = on;
    if (virtKey == VK_SCROLL) scroll_ = on;
  }
  bool Toggled(int virtKey) override {
    return (virtKey == VK_CAPITAL && caps_) || (virtKey == VK_NUMLOCK && num_) ||
           (virtKey == VK_SCROLL && scroll_);
  }

 private:
  bool caps_ = false;
  bool num_ = false;
  bool scroll_ = false;
};

// A reader of the lock keys of one X display (named as DISPLAY names it);
// Real() reads the display of DISPLAY. Every key reads off when the display
// cannot be reached.
std::unique_ptr<ILockKeys> XkbLockKeys(const QString& display);

// The platform's function: the lowest bit is set while the key is toggled on.
// The real service reads the display named by DISPLAY.
int16_t GetKeyState(int virtKey);
