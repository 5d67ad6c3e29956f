#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

// Thirty system metrics, read once when the object is made; the menu bar's
// height when it is first asked for, since measuring it loads the menu font,
// which costs more than all the rest of the start-up (and no window shown at
// start has a menu bar).
class TSystemMetrics {
 public:
  TSystemMetrics();

  int16_t CxBorder = 0;
  int16_t CyBorder = 0;
  int16_t CxFrame = 0;
  int16_t CyFrame = 0;
  int16_t CxDlgFrame = 0;
  int16_t CyDlgFrame = 0;
  int16_t CyCaption = 0;
  int16_t CxSize = 0;
  int16_t CySize = 0;
  int16_t CxHScroll = 0;
  int16_t CyHScroll = 0;
  int16_t CxVScroll = 0;
  int16_t CyVScroll = 0;
  int16_t CxHThumb = 0;
  int16_t CyVThumb = 0;
  int16_t CxFullScreen = 0;
  int16_t CyFullScreen = 0;
  int16_t CxMin = 0;
  int16_t CyMin = 0;
  int16_t CxMinTrack = 0;
  int16_t CyMinTrack = 0;
  int16_t CxCursor = 0;
  int16_t CyCursor = 0;
  int16_t CxIcon = 0;
  int16_t CyIcon = 0;
  int16_t CxDoubleClk = 0;
  int16_t CyDoubleClk = 0;
  int16_t CxIconSpacing = 0;
  int16_t CyIconSpacing = 0;

  int16_t CyMenu() const;

 private:
  void ReadMetrics();

  mutable std::optional<int16_t> cyMenu_;
};

// The program's snapshot of the metrics, made at program entry and released
// by an exit procedure (CreateSystemMetrics).
extern TSystemMetrics* SystemMetrics;

// Makes SystemMetrics and registers the exit procedure that releases it.
void CreateSystemMetrics();

// The base of the toolbar window: the window manager's frame stays (there is
// no frame of our own to paint on this desktop), the window keeps its size
// against the mouse (fixed size hints: no resize handles, no maximise), and its
// height is corrected for the system's caption and menu heights, which the
// designed sizes took as 20 and 18 pixels.
class TForm3D : public QWidget {
  Q_OBJECT

 public:
  explicit TForm3D(QWidget* owner = nullptr);

  bool CustomFrame = false;
  int16_t SysMenuWidth = 0;
  int16_t CaptionButtonsWidth = 0;
  bool AllowResize = false;

  // The height correction for the metrics of SystemMetrics (the seam's when
  // there is no snapshot): caption height - 20, plus menu height - 18 for a
  // form with a menu bar.
  int HeightDelta() const;

 protected:
  // The window's creation: the height correction, and the size held when the
  // form may not be resized. A form calls it once its description has given
  // it its designed size.
  void CreateWnd();
  // Whether the form has a main menu bar (none of ours has).
  virtual bool HasMainMenu() const { return false; }
};
