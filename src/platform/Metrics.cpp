/*
 * Answers screen-metric and colour queries in the manner of the Windows API. GetSystemMetrics goes
 * to whichever IScreenMetrics the seam holds; the real one mixes live screen and style values with
 * constants, and TFixedMetrics answers some indexes itself and passes the rest on to it. Colours
 * bypass the seam: ColorToQColor resolves negative values through GetSysColor, which reads a
 * constant table, so the desktop's theme does not change them.
 */
#include "platform/Metrics.h"

#include "platform/Seam.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <array>

namespace {

int StyleMetric(QStyle::PixelMetric metric, int fallback) {
  // The widget style exists only with a QApplication; with a plain QCoreApplication or no
  // application object, the fallback answers.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return fallback;
  }
  const int value = QApplication::style()->pixelMetric(metric);
  // A style may report zero or less for a metric it does not use, and the fallback replaces that
  // too.
  return value > 0 ? value : fallback;
}

class TRealMetrics final : public IScreenMetrics {
 public:
  int GetSystemMetrics(int index) const override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the size is 640 x 480, so callers still get usable dimensions.
    const QSize size = screen != nullptr ? screen->geometry().size() : QSize(640, 480);
    switch (index) {
      case SM_CXSCREEN: return size.width();
      case SM_CYSCREEN: return size.height();
      case SM_CXFULLSCREEN:
        // The available geometry leaves out space reserved by panels, where the window system
        // reports it.
        return screen != nullptr ? screen->availableGeometry().width() : size.width();
      case SM_CYFULLSCREEN:
        return screen != nullptr ? screen->availableGeometry().height() : size.height();
      case SM_CXICON:
      case SM_CYICON:
      case SM_CXCURSOR:
      case SM_CYCURSOR: return 32;
      case SM_CXVSCROLL:
      case SM_CYHSCROLL:
      case SM_CYVSCROLL:
      case SM_CXHSCROLL: return StyleMetric(QStyle::PM_ScrollBarExtent, 16);
      case SM_CYVTHUMB:
      case SM_CXHTHUMB: return StyleMetric(QStyle::PM_ScrollBarSliderMin, 16);
      case SM_CYCAPTION: return StyleMetric(QStyle::PM_TitleBarHeight, 20);
      case SM_CYMENU: return 20;
      case SM_CXBORDER:
      case SM_CYBORDER: return 1;
      case SM_CXDLGFRAME:
      case SM_CYDLGFRAME: return StyleMetric(QStyle::PM_MdiSubWindowFrameWidth, 4);
      case SM_CXFRAME:
      case SM_CYFRAME: return StyleMetric(QStyle::PM_MdiSubWindowFrameWidth, 4);
      case SM_CXSIZE:
      case SM_CYSIZE: return 18;
      case SM_CXMIN: return 100;
      case SM_CYMIN: return 27;
      default: return 0;
    }
  }
};

// The classic desktop scheme, as 0x00BBGGRR.
constexpr std::array<int32_t, 21> kClassicColors = {
    0xC0C0C0,  // scroll bar
    0x808000,  // desktop (teal)
    0x800000,  // active caption (navy)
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
    0x800000,  // highlight (navy)
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
};

}  // namespace

IScreenMetrics& IScreenMetrics::Real() {
  static TRealMetrics real;
  return real;
}

int GetSystemMetrics(int index) { return Seam<IScreenMetrics>::Get().GetSystemMetrics(index); }

int TFixedMetrics::GetSystemMetrics(int index) const {
  switch (index) {
    case SM_CXSCREEN: return screenWidth_;
    case SM_CYSCREEN: return screenHeight_;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return scrollBar_;
    default: return IScreenMetrics::Real().GetSystemMetrics(index);
  }
}

int32_t GetSysColor(int index) {
  // An index outside the table yields 0, which is black.
  if (index < 0 || index >= static_cast<int>(kClassicColors.size())) {
    return 0;
  }
  return kClassicColors[static_cast<size_t>(index)];
}

QColor ColorToQColor(int32_t color) {
  // Undoes the stored form, minus (index + 1): clBackground is -2, so the index is 1 and the
  // colour 0x808000.
  const int32_t rgb = color < 0 ? GetSysColor(-color - 1) : color;
  // Red sits in the lowest byte: 0x808000 gives red 0, green 128, blue 128, which is teal.
  return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
}
