#pragma once

#include <QColor>

#include <cstdint>

// Screen metrics and system colours, with the platform's index values.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;

// The screen metrics service. The real one reads the primary screen and the
// widget style; a test gives fixed numbers (a 640 x 480 screen, say).
class IScreenMetrics {
 public:
  virtual ~IScreenMetrics() = default;
  virtual int GetSystemMetrics(int index) const = 0;
  static IScreenMetrics& Real();
};

int GetSystemMetrics(int index);

// Fixed metrics for tests: the screen size, 32-pixel icons and scroll bars of
// the given width; everything else as the real service says.
class TFixedMetrics final : public IScreenMetrics {
 public:
  TFixedMetrics(int screenWidth, int screenHeight, int scrollBar = 14)
      : screenWidth_(screenWidth), screenHeight_(screenHeight), scrollBar_(scrollBar) {}
  int GetSystemMetrics(int index) const override;

 private:
  int screenWidth_;
  int screenHeight_;
  int scrollBar_;
};

// System colour indexes.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// Stored colours: 0x00BBGGRR, or minus (system colour index + 1).
constexpr int32_t clScrollBar = -1;
constexpr int32_t clBackground = -2;
constexpr int32_t clActiveCaption = -3;
constexpr int32_t clInactiveCaption = -4;
constexpr int32_t clMenu = -5;
constexpr int32_t clWindow = -6;
constexpr int32_t clWindowFrame = -7;
constexpr int32_t clMenuText = -8;
constexpr int32_t clWindowText = -9;
constexpr int32_t clCaptionText = -10;
constexpr int32_t clActiveBorder = -11;
constexpr int32_t clInactiveBorder = -12;
constexpr int32_t clAppWorkSpace = -13;
constexpr int32_t clHighlight = -14;
constexpr int32_t clHighlightText = -15;
constexpr int32_t clBtnFace = -16;
constexpr int32_t clBtnShadow = -17;
constexpr int32_t clGrayText = -18;
constexpr int32_t clBtnText = -19;
constexpr int32_t clInactiveCaptionText = -20;
constexpr int32_t clBtnHighlight = -21;
constexpr int32_t clBlack = 0x000000;
constexpr int32_t clRed = 0x0000FF;
constexpr int32_t clBlue = 0xFF0000;
constexpr int32_t clWhite = 0xFFFFFF;
constexpr int32_t clSilver = 0xC0C0C0;

// The classic palette's colour for a system colour index, as 0x00BBGGRR.
int32_t GetSysColor(int index);

// The one way from a stored colour to a QColor.
QColor ColorToQColor(int32_t color);
