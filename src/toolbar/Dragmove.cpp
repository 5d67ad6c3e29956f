#include "toolbar/Dragmove.h"

#include "app/AppEntries.h"
#include "app/SharedState.h"
#include "app/ToolBarHost.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Image.h"
#include "platform/forms/Panel.h"
#include "toolbar/Chgorder.h"
#include "toolbar/Comfrm.h"
#include "toolbar/EntryButton.h"
#include "toolbar/MainwinParts.h"
#include "toolbar/Remove.h"

#include <QApplication>
#include <QChildEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>

using mainwin::kPitch;

TEntryMover::TEntryMover(TToolBarHost& toolbar) : QObject(toolbar.Window), toolbar_(toolbar) {
  TPanel* strip = toolbar_.Strip;
  mark_ = new QFrame(strip);
  mark_->setObjectName(QStringLiteral("EntryMoveMark"));
  mark_->setFrameShape(QFrame::NoFrame);
  mark_->setAutoFillBackground(true);
  QPalette palette = mark_->palette();
  palette.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));  // the highlight colour
  mark_->setPalette(palette);
  mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
  mark_->hide();
  scroll_.setInterval(ScrollInterval);
  connect(&scroll_, &QTimer::timeout, this, Guarded([this] { ScrollTick(); }));
  strip->installEventFilter(this);
  for (QObject* child : strip->children()) {
    Watch(child);
  }
}

TEntryMover::~TEntryMover() {
  if (moving_) {
    QApplication::restoreOverrideCursor();
  }
}

// A button and the icon inside it both take presses.
void TEntryMover::Watch(QObject* object) {
  if (!object->isWidgetType() || object == mark_) {
    return;
  }
  object->installEventFilter(this);
  for (QObject* child : object->children()) {
    Watch(child);
  }
}

TEntryButton* TEntryMover::ButtonOf(QObject* object) const {
  if (auto* button = qobject_cast<TEntryButton*>(object)) {
    return button;
  }
  if (qobject_cast<TImage*>(object) != nullptr) {
    return qobject_cast<TEntryButton*>(object->parent());
  }
  return nullptr;
}

bool TEntryMover::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded: {
      // What comes into the strip is watched. The child is not built whole
      // yet: what it is gets checked at each of its events.
      const QWidget* strip = toolbar_.Strip;
      if (watched == strip ||
          (watched->isWidgetType() && strip->isAncestorOf(static_cast<QWidget*>(watched)))) {
        Watch(static_cast<QChildEvent*>(event)->child());
      }
      if (watched == strip) {
        surveyed_ = false;
      }
      break;
    }
    case QEvent::ChildRemoved:
      if (watched == toolbar_.Strip) {
        surveyed_ = false;
      }
      break;
    case QEvent::ContextMenu:
      // No pop-up menu in the middle of a move: it would take the release.
      return moving_;
    case QEvent::MouseButtonPress: {
      if (moving_) {
        return true;  // other buttons pressed while moving do nothing
      }
      auto* mouse = static_cast<QMouseEvent*>(event);
      TEntryButton* button = ButtonOf(watched);
      if (button != nullptr && mouse->button() == Qt::LeftButton) {
        pressed_ = button;
        pressAt_ = mouse->globalPosition().toPoint();
        swallowRelease_ = false;
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (pressed_.isNull() || (mouse->buttons() & Qt::LeftButton) == 0 || ButtonOf(watched) == nullptr) {
        break;
      }
      const QPoint at = mouse->globalPosition().toPoint();
      if (!moving_ && !swallowRelease_ &&
          (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        RunGuarded([this] { StartMove(); });
      }
      if (moving_) {
        RunGuarded([&] { Track(at); });
        return true;
      }
      return swallowRelease_;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || ButtonOf(watched) == nullptr) {
        break;
      }
      if (moving_) {
        const QPoint at = mouse->globalPosition().toPoint();
        RunGuarded([&] { Drop(at); });
        return true;
      }
      pressed_ = nullptr;
      if (swallowRelease_) {
        swallowRelease_ = false;
        return true;  // a cancelled move is no click
      }
      break;
    }
    case QEvent::KeyPress:
      if (moving_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EndMove();
        swallowRelease_ = true;
        return true;
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void TEntryMover::StartMove() {
  moving_ = true;
  surveyed_ = false;
  pressed_->setDown(false);        // no click at the release
  qApp->installEventFilter(this);  // Escape reaches us wherever the focus is
  QApplication::setOverrideCursor(Qt::ClosedHandCursor);
  scroll_.start();
}

void TEntryMover::EndMove() {
  moving_ = false;
  scroll_.stop();
  mark_->hide();
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
}

// The strip's entries change only when it is rebuilt: the place of the
// moved button and their count are looked up once, not at every move.
void TEntryMover::Survey() {
  if (surveyed_) {
    return;
  }
  count_ = toolbar_.StripEntryCount();
  from_ = int(StripButtons(toolbar_.Strip).indexOf(pressed_.data())) + 1;
  surveyed_ = true;
}

TEntryMover::TTarget TEntryMover::TargetAt(QPoint global, int& place) {
  Survey();
  place = 0;
  const QRect frame = toolbar_.Window->frameGeometry();
  if (!frame.adjusted(-RemoveMargin, -RemoveMargin, RemoveMargin, RemoveMargin).contains(global)) {
    return TTarget::Remove;
  }
  const QWidget* pedestal = toolbar_.StripFrame;
  // One look up to the screen per move; the strip lies inside its frame.
  const QPoint inPedestal = global - pedestal->mapToGlobal(QPoint(0, 0));
  const int count = count_;
  // Outside the toolbar but within the margin, or beside the strip: no place.
  if (count == 0 || inPedestal.x() < 0 || inPedestal.x() >= pedestal->width() || !frame.contains(global)) {
    return TTarget::None;
  }
  const int x = inPedestal.x() - toolbar_.Strip->mapTo(pedestal, QPoint(0, 0)).x();
  place = std::clamp(x / kPitch + 1, 1, count);
  return TTarget::Place;
}

void TEntryMover::Track(QPoint global) {
  lastAt_ = global;
  int place = 0;
  const TTarget target = TargetAt(global, place);
  const int from = from_;
  if (target != TTarget::Place || place == from) {
    mark_->hide();
    return;
  }
  // The mark stands in the gap the button will go into; most moves leave it
  // there, and then nothing is to be drawn anew.
  const int gap = place > from ? place * kPitch : (place - 1) * kPitch;
  const QRect at(std::max(gap - 2, 0), 0, 4, toolbar_.Strip->height());
  if (mark_->isVisible() && mark_->geometry() == at) {
    return;
  }
  mark_->setGeometry(at);
  mark_->show();
  mark_->raise();
}

void TEntryMover::ScrollTick() {
  if (!moving_) {
    return;
  }
  if (pressed_.isNull()) {
    EndMove();  // the button went with a rebuild: no release will come
    return;
  }
  const QWidget* pedestal = toolbar_.StripFrame;
  const QPoint at = pedestal->mapFromGlobal(lastAt_);
  int place = 0;
  if (TargetAt(lastAt_, place) == TTarget::Remove) {
    return;
  }
  if (at.x() < ScrollEdge) {
    toolbar_.ScrollStep(false);
    surveyed_ = false;
  } else if (at.x() >= pedestal->width() - ScrollEdge) {
    toolbar_.ScrollStep(true);
    surveyed_ = false;
  }
  Track(lastAt_);
}

void TEntryMover::Drop(QPoint global) {
  surveyed_ = false;
  int place = 0;
  const TTarget target = TargetAt(global, place);
  const int from = from_;
  EndMove();
  pressed_ = nullptr;
  if (from < 1) {
    return;
  }
  // The button that got the release goes with the rebuild: act once its
  // event is over.
  TToolBarHost* toolbar = &toolbar_;
  QWidget* window = toolbar_.Window;
  if (target == TTarget::Place) {
    QTimer::singleShot(0, window, Guarded([toolbar, from, place] { MoveEntry(*toolbar, from, place); }));
  } else if (target == TTarget::Remove) {
    QTimer::singleShot(0, window, Guarded([toolbar, from] { RemoveEntryAfterConfirm(*toolbar, from); }));
  }
}

void MoveEntry(TToolBarHost& toolbar, int from, int to) {
  const int n = ReadTotalNumber();
  if (from == to || from < 1 || from > n || to < 1 || to > n) {
    return;
  }
  QList<int> order;
  for (int k = 1; k <= n; ++k) {
    if (k != from) {
      order << k;
    }
  }
  order.insert(to - 1, from);
  ReorderAppEntries(order);
  RebuildAfterReorder(toolbar);
}

void RemoveEntryAfterConfirm(TToolBarHost& toolbar, int k) {
  const QStringList captions = ReadAppCaptions();
  if (k < 1 || k > captions.size()) {
    return;
  }
  RemoveAppCaption = captions[k - 1];
  if (!ConfirmRemove(toolbar.Window)) {
    return;
  }
  RemoveAppEntry(k);
  RebuildAfterRemove(toolbar);
}
