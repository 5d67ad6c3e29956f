#pragma once

// The X keyboard extension's header, readable from C++: it names a structure
// field "explicit", a C++ keyword, which is renamed while it is read.

#include <xcb/xcb.h>

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
