#pragma once

#include "platform/forms/Forms.h"

#include <QRect>

// A window rectangle as Qt's rectangle, for comparisons in tests.
inline QRect ToQRect(const TRect& r) { return {r.Left, r.Top, r.Width(), r.Height()}; }

inline QRect OuterRect(const QWidget* window) { return ToQRect(GetWindowRect(window)); }
