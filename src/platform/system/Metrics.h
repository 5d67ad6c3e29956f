#pragma once

#include <QColor>

#include <cstdint>
#include <map>

// System metrics and system colours, with the classic platform's numbering.

// GetSystemMetrics indices.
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
constexpr int SM_CYKANJIWINDOW = 18;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
constexpr int SM_PENWINDOWS = 41;
constexpr int SM_DBCSENABLED = 42;
// Our own, past the classic indices: where the primary screen starts on the
// desktop. The classic primary screen always started at 0, 0; beside other
// monitors it need not, and windows placed on it go by these.
constexpr int SM_XPRIMARYSCREEN = 0x1000;
constexpr int SM_YPRIMARYSCREEN = 0x1001;

// The screen metrics service. Real(): the primary screen's full size (640 x 480
// when there is no screen at all) and its place on the desktop, 32-pixel icons and cursors, and for the
// rest the sizes our own widgets really use under the classic look (the
// style's scroll bar extent, title bar and frame widths, the menu bar height).
// An index without a metric gives 0.
class ISystemMetrics {
 public:
  virtual ~ISystemMetrics() = default;
  virtual int Metric(int index) const = 0;
  static ISystemMetrics& Real();
};

// GetSystemMetrics through the seam (Seam<ISystemMetrics>).
int GetSystemMetrics(int index);

// Fixed metrics for tests: a classic VGA desktop scaled to the given screen
// (20-pixel caption, 18-pixel menu bar, 17-pixel scroll bars, 4-pixel frames,
// 32-pixel icons, the screen at 0, 0); Set() changes one metric:
//   TFixedMetrics metrics(640, 480);
//   metrics.Set(SM_CXVSCROLL, 14);
//   ScopedOverride<ISystemMetrics> use(metrics);
class TFixedMetrics final : public ISystemMetrics {
 public:
  TFixedMetrics(int screenWidth = 640, int screenHeight = 480);
  int Metric(int index) const override;
  TFixedMetrics& Set(int index, int value);

 private:
  std::map<int, int> values_;
};

// System colour indices for GetSysColor.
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

// Stored colour values: 0x00BBGGRR, or minus (system colour index + 1).
constexpr int32_t clBlack = 0x000000;
constexpr int32_t clMaroon = 0x000080;
constexpr int32_t clGreen = 0x008000;
constexpr int32_t clOlive = 0x008080;
constexpr int32_t clNavy = 0x800000;
constexpr int32_t clPurple = 0x800080;
constexpr int32_t clTeal = 0x808000;
constexpr int32_t clGray = 0x808080;
constexpr int32_t clSilver = 0xC0C0C0;
constexpr int32_t clRed = 0x0000FF;
constexpr int32_t clLime = 0x00FF00;
constexpr int32_t clYellow = 0x00FFFF;
constexpr int32_t clBlue = 0xFF0000;
constexpr int32_t clFuchsia = 0xFF00FF;
constexpr int32_t clAqua = 0xFFFF00;
constexpr int32_t clWhite = 0xFFFFFF;
constexpr int32_t clScrollBar = -(COLOR_SCROLLBAR + 1);
constexpr int32_t clBackground = -(COLOR_BACKGROUND + 1);
constexpr int32_t clActiveCaption = -(COLOR_ACTIVECAPTION + 1);
constexpr int32_t clInactiveCaption = -(COLOR_INACTIVECAPTION + 1);
constexpr int32_t clMenu = -(COLOR_MENU + 1);
constexpr int32_t clWindow = -(COLOR_WINDOW + 1);
constexpr int32_t clWindowFrame = -(COLOR_WINDOWFRAME + 1);
constexpr int32_t clMenuText = -(COLOR_MENUTEXT + 1);
constexpr int32_t clWindowText = -(COLOR_WINDOWTEXT + 1);
constexpr int32_t clCaptionText = -(COLOR_CAPTIONTEXT + 1);
constexpr int32_t clActiveBorder = -(COLOR_ACTIVEBORDER + 1);
constexpr int32_t clInactiveBorder = -(COLOR_INACTIVEBORDER + 1);
constexpr int32_t clAppWorkSpace = -(COLOR_APPWORKSPACE + 1);
constexpr int32_t clHighlight = -(COLOR_HIGHLIGHT + 1);
constexpr int32_t clHighlightText = -(COLOR_HIGHLIGHTTEXT + 1);
constexpr int32_t clBtnFace = -(COLOR_BTNFACE + 1);
constexpr int32_t clBtnShadow = -(COLOR_BTNSHADOW + 1);
constexpr int32_t clGrayText = -(COLOR_GRAYTEXT + 1);
constexpr int32_t clBtnText = -(COLOR_BTNTEXT + 1);
constexpr int32_t clInactiveCaptionText = -(COLOR_INACTIVECAPTIONTEXT + 1);
constexpr int32_t clBtnHighlight = -(COLOR_BTNHIGHLIGHT + 1);

// The classic palette's colour for a system colour index, as 0x00BBGGRR
// (button face C0C0C0, shadow 808080, highlight 000080 (navy), ...). An index
// outside 0..20 gives 0 (black).
uint32_t GetSysColor(int index);

// The one conversion of a stored colour into a QColor. 0 or more: 0x00BBGGRR
// (the high byte is ignored); negative: the system colour -(value + 1) of the
// classic palette; a negative value naming no system colour gives black.
QColor ColorToQColor(int32_t color);

// The stored form of an RGB colour (0x00BBGGRR).
int32_t QColorToColor(const QColor& color);
