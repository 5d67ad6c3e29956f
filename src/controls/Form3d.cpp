#include "controls/Form3d.h"

#include "platform/base/ExitProcs.h"
#include "platform/system/Metrics.h"

TSystemMetrics* SystemMetrics = nullptr;

TSystemMetrics::TSystemMetrics() { ReadMetrics(); }

void TSystemMetrics::ReadMetrics() {
  const auto m = [](int index) { return static_cast<int16_t>(GetSystemMetrics(index)); };
  CxBorder = m(SM_CXBORDER);
  CyBorder = m(SM_CYBORDER);
  CxFrame = m(SM_CXFRAME);
  CyFrame = m(SM_CYFRAME);
  CxDlgFrame = m(SM_CXDLGFRAME);
  CyDlgFrame = m(SM_CYDLGFRAME);
  CyCaption = m(SM_CYCAPTION);
  CxSize = m(SM_CXSIZE);
  CySize = m(SM_CYSIZE);
  CxHScroll = m(SM_CXHSCROLL);
  CyHScroll = m(SM_CYHSCROLL);
  CxVScroll = m(SM_CXVSCROLL);
  CyVScroll = m(SM_CYVSCROLL);
  CxHThumb = m(SM_CXHTHUMB);
  CyVThumb = m(SM_CYVTHUMB);
  CxFullScreen = m(SM_CXFULLSCREEN);
  CyFullScreen = m(SM_CYFULLSCREEN);
  CxMin = m(SM_CXMIN);
  CyMin = m(SM_CYMIN);
  CxMinTrack = m(SM_CXMINTRACK);
  CyMinTrack = m(SM_CYMINTRACK);
  CxCursor = m(SM_CXCURSOR);
  CyCursor = m(SM_CYCURSOR);
  CxIcon = m(SM_CXICON);
  CyIcon = m(SM_CYICON);
  CxDoubleClk = m(SM_CXDOUBLECLK);
  CyDoubleClk = m(SM_CYDOUBLECLK);
  CxIconSpacing = m(SM_CXICONSPACING);
  CyIconSpacing = m(SM_CYICONSPACING);
}

int16_t TSystemMetrics::CyMenu() const {
  if (!cyMenu_) {
    cyMenu_ = static_cast<int16_t>(GetSystemMetrics(SM_CYMENU));
  }
  return *cyMenu_;
}

void CreateSystemMetrics() {
  delete SystemMetrics;
  SystemMetrics = new TSystemMetrics();
  AddExitProc([] {
    delete SystemMetrics;
    SystemMetrics = nullptr;
  });
}

TForm3D::TForm3D(QWidget* owner) : QWidget(owner) { AllowResize = false; }

int TForm3D::HeightDelta() const {
  const TSystemMetrics fresh;
  const TSystemMetrics& metrics = SystemMetrics != nullptr ? *SystemMetrics : fresh;
  int delta = metrics.CyCaption - 20;
  if (HasMainMenu()) {
    delta += metrics.CyMenu() - 18;
  }
  return delta;
}

void TForm3D::CreateWnd() {
  resize(width(), height() + HeightDelta());
  // No desktop here has the version whose frame we would paint ourselves: the
  // window manager's frame and caption stay, with nothing kept free in them.
  CustomFrame = false;
  SysMenuWidth = 0;
  CaptionButtonsWidth = 0;
  // The window manager offers neither resize handles nor maximise for a
  // window whose smallest and largest sizes are the same.
  if (!AllowResize) {
    setFixedSize(size());
  }
}
