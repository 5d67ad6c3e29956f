#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class TChrono;
class TGraphicLight;
class TPanelClock;
class TTimer;

namespace Ui {
class TimeConectDlg;
}

// A millisecond count as hours, minutes and seconds ("01:02:03"); the hours
// do not wrap (100 hours read 100:00:00).
QString CounterText(int32_t msec);

// The timer bar: the free resources, a green light that blinks while a
// connection is counted and a red light that is lit while the watched port is
// free. It probes the port twice a second, waits the lag time once the port is
// busy, then counts until the port is free again; the count starts from zero
// with each connection (automatic reset) or adds up over connections and
// restarts (manual reset, kept in LastMSec).
class TTimeConectDlg final : public QWidget {
  Q_OBJECT

 public:
  // A new bar owned by the toolbar window; its creation steps run.
  explicit TTimeConectDlg(QWidget* owner);
  ~TTimeConectDlg() override;

  void FormCreate();
  void CommPortCheckTimerTimer(QObject* sender);
  void LagTimerTimer(QObject* sender);
  void FormClose();
  void CloseTimerBar1Click(QObject* sender);
  void Options1Click(QObject* sender);
  void ResetTimer1Click(QObject* sender);
  void ExitKelpdock1Click(QObject* sender);

  TPanelClock* CurrentTimeStatPanelClock() const;
  TGraphicLight* GreenLightShape() const;
  TGraphicLight* RedLightShape() const;
  TTimer* CommPortCheckTimer() const { return commPortCheckTimer_; }
  TTimer* LagTimer() const { return lagTimer_; }
  TChrono* Chrono1() const { return chrono1_; }
  QMenu* PopupMenu1() const { return popupMenu1_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateMenu();
  void CreateComponents();
  void ShowCounter();
  void WriteLastMSec();
  void SavePosition();
  void FitPanel();
  // A closed bar goes once no nested event loop of its own is on the stack.
  bool InNestedLoop() const;
  void DeleteWhenSafe();

  // The bar's own handlers now waiting in a nested event loop.
  int nestedLoops_ = 0;
  bool closed_ = false;
  QTimer* reaper_ = nullptr;

  std::unique_ptr<Ui::TimeConectDlg> ui_;
  QMenu* popupMenu1_ = nullptr;
  TTimer* commPortCheckTimer_ = nullptr;
  TTimer* lagTimer_ = nullptr;
  TChrono* chrono1_ = nullptr;
};

// The toolbar window's timer bar commands and its port watch. `toolbar` is
// the toolbar window, which holds the menu items ShowTimerBar1 and
// CloseTimerBar1.
void ShowTimeBar1Click(QWidget* toolbar);
void CloseTimerBar1Click(QWidget* toolbar);
void MainToolBarTimerTimer(QWidget* toolbar);
// The last step of the toolbar's creation: opens the bar when it is always shown.
void TimerBarStartUp(QWidget* toolbar);
