/*
 * Answers the classic Windows queries for system metrics and colours on top of Qt.
 * GetSystemMetrics asks whichever ISystemMetrics the seam yields: the real one measures the
 * primary screen and the application's style, the fixed one looks values up in a table that Set
 * can change. Colours do not follow the desktop; they come from a constant palette. Packed colours
 * hold red in the lowest byte, and the two conversions at the end carry them to and from QColor.
 */
#include "platform/system/Metrics.h"

#include "platform/base/Seam.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>

#include <array>

namespace {

class TRealMetrics final : public ISystemMetrics {
 public:
  int Metric(int index) const override {
    // Asked on every call, so a change of screen shows in the next answer. Without a screen, 640
    // by 480 stands in for both the full and the available area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen != nullptr ? screen->geometry() : QRect(0, 0, 640, 480);
    const QRect available = screen != nullptr ? screen->availableGeometry() : full;
    // Only a QApplication has a style; a plain QGuiApplication gets the
    // classic values.
    const QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
                              ? QApplication::style()
                              : nullptr;
    // The style's own measure where there is one, else the given fallback. With the fallbacks the
    // caption comes to 18 + 2 = 20 and the frame to 4.
    const auto pm = [style](QStyle::PixelMetric metric, int fallback) {
      return style != nullptr ? style->pixelMetric(metric) : fallback;
    };
    const int scroll = pm(QStyle::PM_ScrollBarExtent, 17);
    // The classic caption counts its two border lines with the title bar.
    const int caption = pm(QStyle::PM_TitleBarHeight, 18) + 2;
    const int frame = pm(QStyle::PM_MdiSubWindowFrameWidth, 4);
    switch (index) {
      case SM_CXSCREEN:
        return full.width();
      case SM_CYSCREEN:
        return full.height();
      case SM_XPRIMARYSCREEN:
        return full.x();
      case SM_YPRIMARYSCREEN:
        return full.y();
      // One scroll bar extent serves for bars, arrows and thumbs alike.
      case SM_CXVSCROLL:
      case SM_CYHSCROLL:
      case SM_CYVSCROLL:
      case SM_CXHSCROLL:
      case SM_CYVTHUMB:
      case SM_CXHTHUMB:
        return scroll;
      case SM_CYCAPTION:
        return caption;
      case SM_CXBORDER:
      case SM_CYBORDER:
        return 1;
      case SM_CXDLGFRAME:
      case SM_CYDLGFRAME:
      case SM_CXFRAME:
      case SM_CYFRAME:
        return frame;
      case SM_CXICON:
      case SM_CYICON:
      case SM_CXCURSOR:
      case SM_CYCURSOR:
        return 32;
      case SM_CYMENU:
        return MenuBarHeight();
      case SM_CXFULLSCREEN:
        return available.width();
      case SM_CYFULLSCREEN:
        // The height left for a maximized window's contents: 1040 available pixels and a caption
        // of 20 give 1020.
        return available.height() - caption;
      case SM_MOUSEPRESENT:
        return 1;
      case SM_CXMIN:
      case SM_CXMINTRACK:
        return 100;
      case SM_CYMIN:
      case SM_CYMINTRACK:
        // With the fallback values this is 20 + 2 * 4 - 1 = 27, the number TFixedMetrics lists.
        return caption + 2 * frame - 1;
      case SM_CXSIZE:
      case SM_CYSIZE:
        // Takes the two border lines off again, leaving the title bar's own height.
        return caption - 2;
      case SM_CXDOUBLECLK:
      case SM_CYDOUBLECLK:
        // Qt gives the distance allowed to either side of the first click, Windows the full extent
        // of the rectangle around it, hence the doubling.
        return 2 * QGuiApplication::styleHints()->mouseDoubleClickDistance();
      case SM_CXICONSPACING:
      case SM_CYICONSPACING:
        return 64;
      default:
        return 0;
    }
  }

 private:
  static int MenuBarHeight() {
    // A QMenuBar is a widget and cannot be created without a QApplication, so this test has to
    // come before the measuring.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
      return 18;
    }
    // The style does not change after start-up; measure one menu bar once.
    static const int height = [] {
      QMenuBar bar;
      // One entry gives the bar an item to size itself for; the bar is never shown.
      bar.addMenu(QStringLiteral("&File"));
      return bar.sizeHint().height();
    }();
    return height;
  }
};

// The position in the array is the colour index, so the order is fixed. Values read 0xBBGGRR,
// which is why 0x800000 is navy and not maroon.
constexpr std::array<uint32_t, 21> kClassicPalette = {
    0xC0C0C0,  // scroll bar
    0x808000,  // desktop background: teal
    0x800000,  // active caption: navy
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application workspace
    0x800000,  // highlight: navy
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // gray text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
};

// 0x808000 splits into red 0, green 128 and blue 128: teal.
QColor FromBgr(uint32_t bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace

ISystemMetrics& ISystemMetrics::Real() {
  static TRealMetrics real;
  return real;
}

int GetSystemMetrics(int index) { return Seam<ISystemMetrics>::Get().Metric(index); }

TFixedMetrics::TFixedMetrics(int screenWidth, int screenHeight) {
  // Matches what the real metrics give without a style, so that tests do not depend on the
  // desktop. A screen of 800 by 600 gets a full-screen height of 580, the caption of 20 being
  // taken off.
  values_ = {
      {SM_CXSCREEN, screenWidth},
      {SM_CYSCREEN, screenHeight},
      {SM_CXVSCROLL, 17},
      {SM_CYHSCROLL, 17},
      {SM_CYCAPTION, 20},
      {SM_CXBORDER, 1},
      {SM_CYBORDER, 1},
      {SM_CXDLGFRAME, 4},
      {SM_CYDLGFRAME, 4},
      {SM_CYVTHUMB, 17},
      {SM_CXHTHUMB, 17},
      {SM_CXICON, 32},
      {SM_CYICON, 32},
      {SM_CXCURSOR, 32},
      {SM_CYCURSOR, 32},
      {SM_CYMENU, 18},
      {SM_CXFULLSCREEN, screenWidth},
      {SM_CYFULLSCREEN, screenHeight - 20},
      {SM_MOUSEPRESENT, 1},
      {SM_CYVSCROLL, 17},
      {SM_CXHSCROLL, 17},
      {SM_CXMIN, 100},
      {SM_CYMIN, 27},
      {SM_CXSIZE, 18},
      {SM_CYSIZE, 18},
      {SM_CXFRAME, 4},
      {SM_CYFRAME, 4},
      {SM_CXMINTRACK, 100},
      {SM_CYMINTRACK, 27},
      {SM_CXDOUBLECLK, 4},
      {SM_CYDOUBLECLK, 4},
      {SM_CXICONSPACING, 64},
      {SM_CYICONSPACING, 64},
  };
}

int TFixedMetrics::Metric(int index) const {
  const auto it = values_.find(index);
  // An index outside the table reads as 0, just as an unknown one does in the real metrics.
  return it != values_.end() ? it->second : 0;
}

TFixedMetrics& TFixedMetrics::Set(int index, int value) {
  // Changes this one value only: a new SM_CYSCREEN leaves SM_CYFULLSCREEN as it was. Returning the
  // object lets calls be chained.
  values_[index] = value;
  return *this;
}

uint32_t GetSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(kClassicPalette.size())) {
    return 0;
  }
  return kClassicPalette[static_cast<std::size_t>(index)];
}

QColor ColorToQColor(int32_t color) {
  // A value from 0 up is a colour in itself, and its top byte is ignored. A negative one names a
  // palette entry counted from -1, so -6 is index 5, the white window colour.
  if (color >= 0) {
    return FromBgr(static_cast<uint32_t>(color));
  }
  // -(index + 1) without overflow for the most negative value.
  const int64_t index = -static_cast<int64_t>(color) - 1;
  // Checked in 64 bits; a negative value beyond the palette's 21 entries becomes black.
  if (index >= static_cast<int64_t>(kClassicPalette.size())) {
    return QColor(0, 0, 0);
  }
  return FromBgr(kClassicPalette[static_cast<std::size_t>(index)]);
}

int32_t QColorToColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  // The top byte stays clear, so the result is never negative and ColorToQColor cannot take it for
  // a palette index. Alpha is dropped, and a colour that came from the palette returns as its
  // plain value, not its index.
  return static_cast<int32_t>(static_cast<uint32_t>(rgb.red()) | (static_cast<uint32_t>(rgb.green()) << 8) |
                              (static_cast<uint32_t>(rgb.blue()) << 16));
}
