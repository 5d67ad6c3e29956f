#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QFrame;
class TEntryButton;
struct TToolBarHost;

// Moving entry buttons with the mouse. A press on a button followed by a move
// further than the drag distance moves the button instead of clicking it: a
// mark in the strip shows where it will land, and releasing there puts the
// entry in that place. Moving past either end of the visible strip scrolls it.
// Releasing well outside the toolbar (beyond RemoveMargin) asks whether to
// remove the entry; releasing anywhere else, or Escape, cancels the move and
// writes nothing.
// The move is the mouse's own business (no drag-and-drop data), so it cannot
// be mistaken for files dropped from outside.
class TEntryMover final : public QObject {
  Q_OBJECT

 public:
  // Watches the buttons of the window's strip, those there now and those
  // every rebuild makes.
  explicit TEntryMover(TToolBarHost& toolbar);
  ~TEntryMover() override;

  // How far beyond the toolbar's frame a release has to be to remove.
  static constexpr int RemoveMargin = 48;
  // Strip edges (pixels inside the visible strip) that scroll while moving.
  static constexpr int ScrollEdge = 12;
  static constexpr int ScrollInterval = 250;  // ms per one-button step

  bool Moving() const { return moving_; }
  // The insertion mark (hidden while no move shows a place).
  QFrame* Mark() const { return mark_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class TTarget { None, Place, Remove };

  void Watch(QObject* object);
  TEntryButton* ButtonOf(QObject* object) const;
  void StartMove();
  void Track(QPoint global);
  void EndMove();
  void Drop(QPoint global);
  void ScrollTick();
  void Survey();
  TTarget TargetAt(QPoint global, int& place);

  TToolBarHost& toolbar_;
  QPointer<TEntryButton> pressed_;
  QPoint pressAt_;
  QPoint lastAt_;
  bool moving_ = false;
  bool swallowRelease_ = false;
  // The moved button's place (1-based, 0 when gone) and the buttons' count,
  // as last surveyed.
  bool surveyed_ = false;
  int from_ = 0;
  int count_ = 0;
  QTimer scroll_;
  QFrame* mark_ = nullptr;
};

// Puts entry `from` (1-based) at place `to`; the entries between move one
// place towards `from`'s old place. Writes the file once and rebuilds the
// toolbar as after Change Order. Nothing happens when the places are equal or
// outside the list.
void MoveEntry(TToolBarHost& toolbar, int from, int to);

// Asks whether to remove entry k (the designed confirmation) and removes it on
// Yes, with the rebuild the Remove command makes.
void RemoveEntryAfterConfirm(TToolBarHost& toolbar, int k);
