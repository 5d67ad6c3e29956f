/*
 * Shows either the time with three lock-key fields or three resource percentages, and a click
 * swaps the two views. A timer runs UpdateStep, which compares fresh readings with the stored ones
 * and repaints on a difference; Paint then draws from the stored state. The time text is the
 * exception: Paint works it out and stores it, so UpdateStep compares with what was last painted.
 * ResourceFields gives both the same layout, so the region UpdateStep asks for matches the field
 * that Paint draws.
 */
#include "timerbar/PanClock.h"

#include "platform/base/Text.h"
#include "platform/forms/Bevels.h"
#include "platform/system/Clock.h"
#include "platform/system/LockKeys.h"
#include "platform/system/Metrics.h"
#include "platform/system/Resources.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int kTickMs = 200;
constexpr int kClockTextBound = 20;
constexpr int kHintBound = 255;

// A rectangle as the drawing rules count it: right and bottom lie one past
// the last pixel.
struct TEdges {
  int left;
  int top;
  int right;
  int bottom;
  QRect Rect() const { return {left, top, right - left, bottom - top}; }
};

const char* const kResourceLabels[3] = {"GDI:", "SYS:", "USR:"};

// The resource fields across the panel r, each followed by a space; the last
// runs to the panel's right edge less one space.
std::array<TEdges, 3> ResourceFields(const TEdges& r, int space) {
  std::array<TEdges, 3> fields{};
  TEdges s = r;
  // Room for three spaces is taken off first. For a panel from 0 to 219 and a space of 3, w is
  // (219 - 9) / 3 = 70 and the fields are 0 to 70, 73 to 143 and 146 to 216.
  int w = (r.right - r.left - 3 * space) / 3;
  for (int i = 0; i < 3; ++i) {
    // A width that is too large on purpose: the min below cuts it to the right edge less the
    // space, so the last field takes up what the division left over.
    if (i == 2) {
      w = r.right;
    }
    s.right = std::min(s.left + w, r.right - space);
    fields[i] = s;
    s.left = s.right + space;
  }
  return fields;
}

// What one field paints: the field and the space right of it. Empty when
// the fields do not all have room, where a field may paint beside itself.
QRect FieldArea(const std::array<TEdges, 3>& fields, int i, int space) {
  // One field without width is enough to give up on areas for all three; the callers take the
  // empty answer as a need to paint without a limit.
  for (const TEdges& f : fields) {
    if (f.right <= f.left) {
      return {};
    }
  }
  const TEdges& f = fields[static_cast<size_t>(i)];
  return {f.left, f.top, f.right - f.left + std::max(space, 0), f.bottom - f.top};
}
const char* const kLockNames[3] = {"NUM", "CAPS", "SCRL"};

}  // namespace

QString LongTimeText(const QTime& time) {
  const QLocale locale = QLocale::system();
  // The time of day only: no time zone. The panel asks five times a second, so
  // the trimmed format is kept for as long as the locale's format stays the same.
  static const QRegularExpression zone(QStringLiteral("\\s*t+"));
  static QString lastFormat;
  static QString trimmed;
  const QString format = locale.timeFormat(QLocale::LongFormat);
  // The trimmed format is null until the first call fills it. A format such as "HH:mm:ss t"
  // becomes "HH:mm:ss", as the pattern takes the blanks before the zone with it.
  if (trimmed.isNull() || format != lastFormat) {
    lastFormat = format;
    trimmed = QString(format).remove(zone).trimmed();
  }
  return locale.toString(time, trimmed);
}

namespace {

// A screen reader reads the panel's text; its hint says what a click does.
class TPanelClockAccessible final : public QAccessibleWidget {
 public:
  explicit TPanelClockAccessible(TPanelClock* panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    const auto* panel = static_cast<const TPanelClock*>(widget());
    if (t == QAccessible::Name) {
      return panel->ShownText();
    }
    if (t == QAccessible::Description) {
      return panel->Hint();
    }
    return QAccessibleWidget::text(t);
  }
  // The press action is offered just while a click would switch the view.
  QStringList actionNames() const override {
    return static_cast<const TPanelClock*>(widget())->AllowClick() ? QStringList{pressAction()}
                                                                   : QStringList();
  }
  void doAction(const QString& name) override {
    if (name == pressAction()) {
      static_cast<TPanelClock*>(widget())->Press();
    }
  }
};

QAccessibleInterface* PanelClockAccessible(const QString& key, QObject* object) {
  auto* panel = qobject_cast<TPanelClock*>(object);
  return key == QLatin1String("TPanelClock") && panel != nullptr ? new TPanelClockAccessible(panel) : nullptr;
}

}  // namespace

// Builds the text from the stored state, not from new readings. In clock mode lockKeys_ of 5 (bits
// 1 and 4) gives the time followed by "NUM SCRL".
QString TPanelClock::ShownText() const {
  QStringList parts;
  if (panelMode_ == pmResources) {
    for (size_t i = 0; i < resourceValues_.size(); ++i) {
      parts << QString::fromLatin1(kResourceLabels[i]) + QString::number(resourceValues_[i]) +
                   QLatin1Char('%');
    }
    return parts.join(u' ');
  }
  parts << clockText_;
  for (unsigned i = 0; i < 3; ++i) {
    if ((lockKeys_ & (1U << i)) != 0) {
      parts << QString::fromLatin1(kLockNames[i]);
    }
  }
  return parts.join(u' ');
}

void TPanelClock::Press() { Click(); }

TPanelClock::TPanelClock(QWidget* parent) : QWidget(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(PanelClockAccessible);
    return true;
  }();
  (void)installed;
  if (parent != nullptr) {
    // The parent's font, as a control that takes its parent's font starts.
    font_.Name = parent->font().family();
    font_.Size = parent->font().pointSize();
  }
  setGeometry(0, 0, 219, 16);
  setToolTip(QStringLiteral("Click to see system resources"));
  hint2_ = QStringLiteral("Click to see clock");
  timer_.start(kTickMs, this);
}

TPanelClock::~TPanelClock() { timer_.stop(); }

void TPanelClock::setAlertFont(const TFont& font) {
  alertFont_ = font;
  // An alert font of its own ends the matching; otherwise the next Paint of the resources would
  // overwrite it through CopyFontToAlert. The other alert font setters come through here and so
  // end it too.
  alertMatchFont_ = false;
  update();
}

void TPanelClock::setAlertFont(const QFont& font) {
  TFont copy = alertFont_;
  copy.Name = font.family();
  // pointSize() is -1 for a font whose size was given in pixels; the former size is kept then.
  copy.Size = font.pointSize() > 0 ? font.pointSize() : copy.Size;
  copy.Bold = font.bold();
  copy.Italic = font.italic();
  copy.Underline = font.underline();
  copy.StrikeOut = font.strikeOut();
  setAlertFont(copy);
}

void TPanelClock::setAlertFontColor(int color) {
  TFont copy = alertFont_;
  copy.Color = color;
  setAlertFont(copy);
}

void TPanelClock::setAlertLevel(int value) {
  if (value == alertLevel_) {
    return;
  }
  // The second comparison is needed because clamping can bring back the current level: 150 becomes
  // 100, which changes nothing when the level is 100 already.
  const auto clamped = static_cast<int16_t>(std::clamp(value, 0, 100));
  if (clamped == alertLevel_) {
    return;
  }
  alertLevel_ = clamped;
  update();
}

void TPanelClock::CopyFontToAlert() {
  alertFont_ = font_;
  alertFont_.Color = clRed;
}

// Switching the matching off leaves the alert font as the last copy made it, red colour included.
void TPanelClock::setAlertMatchFont(bool value) {
  alertMatchFont_ = value;
  if (value) {
    CopyFontToAlert();
    update();
  }
}

void TPanelClock::setBevel(TBevelStyle value) {
  bevel_ = value;
  update();
}

void TPanelClock::setBevelWidth(int value) {
  bevelWidth_ = static_cast<int16_t>(value);
  update();
}

void TPanelClock::setClockWidth(int value) {
  clockWidth_ = static_cast<int16_t>(value);
  update();
}

void TPanelClock::setColor(int32_t value) {
  color_ = value;
  update();
}

void TPanelClock::SetFont(const TFont& font) {
  font_ = font;
  update();
}

void TPanelClock::setHint2(const QString& value) { hint2_ = CutText(value, kHintBound); }

void TPanelClock::setSpace(int value) {
  space_ = static_cast<int16_t>(value);
  update();
}

void TPanelClock::setPanelMode(TPanelMode value) {
  // Cleared even when the mode stays the same, so that the next UpdateStep does not take an old
  // reading for the current one: an empty text differs from the time.
  resourceValues_ = {0, 0, 0};
  clockText_.clear();
  if (value == panelMode_) {
    return;
  }
  // Set before UpdateStep, which chooses by the mode what to read and compare.
  panelMode_ = value;
  UpdateStep();
  // The tooltip and hint2_ change places, so hint2_ holds the hint of the view that is not shown,
  // and a second switch restores both.
  const QString hint = toolTip();
  setToolTip(hint2_);
  hint2_ = hint;
}

void TPanelClock::SetBounds(int left, int top, int width, int height) {
  setGeometry(left, top, std::max(width, static_cast<int>(clockWidth_)), height);
}

QSize TPanelClock::FitSize() const {
  const QFontMetrics plain(font_.ToQFont());
  // With matching on, alertFont_ may lag behind font_ until the next Paint copies it, so font_ is
  // measured instead.
  const QFontMetrics alert(alertMatchFont_ ? font_.ToQFont() : alertFont_.ToQFont());
  // A reading fits when its advance fits inside the section's bevel (the
  // glyphs' own side bearings keep it off the edge).
  const int frame = 2 * bevelWidth_;
  int section = 0;
  if (panelMode_ == pmResources) {
    for (const char* label : kResourceLabels) {
      const QString widest = QString::fromLatin1(label) + QStringLiteral("100%");
      section = std::max({section, plain.horizontalAdvance(widest), alert.horizontalAdvance(widest)});
    }
  } else {
    for (const char* name : kLockNames) {
      section = std::max(section, plain.horizontalAdvance(QString::fromLatin1(name)));
    }
  }
  // The reverse of the division in Paint. With a section of 40, a bevel of 1 and a space of 3 this
  // is 3 * 45 = 135; a clock width of 80 adds 83, and Paint gets (218 - 83 - 9) / 3 = 42 back,
  // which is 40 plus both bevels.
  int width = 3 * (section + frame + space_);
  if (panelMode_ == pmClock) {
    width += clockWidth_ + space_;
  }
  const int height = std::max(plain.height(), alert.height()) + frame;
  return {width, height};
}

void TPanelClock::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Holds the minimum for size changes that do not come through SetBounds. The resize leads to
  // another resizeEvent, whose test fails, so it ends there.
  if (width() < clockWidth_) {
    resize(clockWidth_, height());
  }
}

void TPanelClock::UpdateStep() {
  if (panelMode_ == pmResources) {
    const std::array<int16_t, 3> now{static_cast<int16_t>(GetFreeSystemResources(GFSR_GDIRESOURCES)),
                                     static_cast<int16_t>(GetFreeSystemResources(GFSR_SYSTEMRESOURCES)),
                                     static_cast<int16_t>(GetFreeSystemResources(GFSR_USERRESOURCES))};
    if (now != resourceValues_) {
      // Mostly one figure moves: only its field is drawn again.
      const std::array<TEdges, 3> fields = ResourceFields({0, 0, width(), height()}, space_);
      QRegion changed;
      bool whole = false;
      for (int i = 0; i < 3; ++i) {
        if (now[static_cast<size_t>(i)] != resourceValues_[static_cast<size_t>(i)]) {
          const QRect area = FieldArea(fields, i, space_);
          whole = whole || area.isEmpty();
          changed += area;
        }
      }
      // Stored before the repaint, which paints at once and reads these values.
      resourceValues_ = now;
      if (whole) {
        repaint();
      } else {
        repaint(changed);
      }
    }
    return;
  }
  uint16_t keys = 0;
  const int lockKeys[3] = {VK_NUMLOCK, VK_CAPITAL, VK_SCROLL};  // bits 1, 2, 4
  for (int i = 0; i < 3; ++i) {
    // The low bit is the toggle state: whether the lock is on, not whether the key is held down.
    if ((GetKeyState(lockKeys[i]) & 1) != 0) {
      keys |= static_cast<uint16_t>(1U << i);
    }
  }
  const QString text = CutText(LongTimeText(Clock().Now().time()), kClockTextBound);
  // The new text is not stored here. While the panel is hidden and nothing gets painted, the
  // difference stays and the next tick tries again.
  if (text != clockText_ || keys != lockKeys_) {
    lockKeys_ = keys;
    repaint();
  }
}

void TPanelClock::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId()) {
    UpdateStep();
    return;
  }
  QWidget::timerEvent(event);
}

void TPanelClock::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Click();
  }
}

void TPanelClock::Click() {
  if (allowClick_) {
    setPanelMode(panelMode_ == pmClock ? pmResources : pmClock);
  }
  // Runs whether or not clicks may switch the view, and after the switch, so the handler sees the
  // new mode.
  if (OnClick) {
    OnClick(this);
  }
}

void TPanelClock::paintEvent(QPaintEvent* event) {
  QPainter canvas(this);
  Paint(canvas, event->region());
}

void TPanelClock::Paint(QPainter& canvas, const QRegion& dirty) {
  const TEdges r{0, 0, width(), height()};
  canvas.setFont(font_.ToQFont());
  canvasFontColor_ = ColorToQColor(font_.Color);
  TEdges s = r;

  if (panelMode_ == pmResources) {
    // Copied again at each paint of the resources, so that a later SetFont reaches the alert font
    // as well.
    if (alertMatchFont_) {
      CopyFontToAlert();
    }
    const std::array<TEdges, 3> fields = ResourceFields(r, space_);
    for (int i = 0; i < 3; ++i) {
      // Nothing of a field outside the region would show.
      const QRect area = FieldArea(fields, i, space_);
      if (!area.isEmpty() && !dirty.intersects(area)) {
        continue;
      }
      // Strictly below the level: at a level of 20 a reading of 19 is drawn in the alert font and
      // 20 in the plain one.
      const TFont& font = resourceValues_[i] < alertLevel_ ? alertFont_ : font_;
      canvas.setFont(font.ToQFont());
      canvasFontColor_ = ColorToQColor(font.Color);
      DrawSection(
          canvas, r.Rect(), fields[i].Rect(),
          QString::fromLatin1(kResourceLabels[i]) + QString::number(resourceValues_[i]) + QLatin1Char('%'));
    }
    return;
  }

  // Only the clock shows the time: the resources view need not work it out.
  clockText_ = CutText(LongTimeText(Clock().Now().time()), kClockTextBound);
  s.right = std::min(s.right, static_cast<int>(clockWidth_));
  DrawSection(canvas, r.Rect(), s.Rect(), clockText_);
  s.left = s.left + clockWidth_ + space_;
  // On a panel no wider than the clock this goes negative: with width and clock width 80 and a
  // space of 3 it is (80 - 83 - 9) / 3 = -4, and the width test below then drops the lock fields.
  int w = (r.right - s.left - 3 * space_) / 3;
  for (int i = 0; i < 3; ++i) {
    if (i == 2) {
      w = r.right;
    }
    s.right = std::min(s.left + w, r.right - space_);
    // A field must be wider than its two bevels to be drawn. One whose lock is off is still drawn,
    // with empty text, which wipes the name shown before.
    if (s.right - s.left > 2 * bevelWidth_) {
      DrawSection(canvas, r.Rect(), s.Rect(),
                  (lockKeys_ & (1U << i)) != 0 ? QString::fromLatin1(kLockNames[i]) : QString());
    }
    s.left = s.right + space_;
  }
}

// Draws s with the font set on the canvas and the colour in canvasFontColor_, so the caller sets
// both first; r is the whole panel and limits the gap filled at the end.
void TPanelClock::DrawSection(QPainter& canvas, const QRect& r, const QRect& s, const QString& text) {
  QRect t = s;
  if (bevel_ != bvNone) {
    const QColor shadow = ColorToQColor(clBtnShadow);
    const QColor highlight = ColorToQColor(clBtnHighlight);
    const bool lowered = bevel_ == bvLowered;
    t = Frame3D(canvas, s, lowered ? shadow : highlight, lowered ? highlight : shadow, bevelWidth_);
  }
  const QFontMetrics metrics(canvas.font());
  const int tw = metrics.horizontalAdvance(text);
  const int th = metrics.height();
  // Centred, but at least 1 pixel in: with 60 pixels of room a text of 40 starts at 10, while one
  // of 70 would start at -5 and starts at 1 instead, its end clipped.
  const int x = t.left() + std::max((t.width() - tw) / 2, 1);
  const int y = t.top() + std::max((t.height() - th) / 2, 1);
  if (!t.isEmpty()) {
    canvas.save();
    canvas.setClipRect(t);
    canvas.fillRect(t, ColorToQColor(color_));
    canvas.setPen(canvasFontColor_);
    // drawText takes the baseline, not the top of the text, hence the ascent.
    canvas.drawText(x, y + metrics.ascent(), text);
    canvas.restore();
  }
  // QRect::right() is the last pixel itself, so the edge one past it is worked out from the width.
  const int sRight = s.left() + s.width();
  const int rRight = r.left() + r.width();
  // The gap is filled if it lies wholly inside the panel: a field ending at 216 with a space of 3
  // just fits a panel 219 wide.
  if (space_ > 0 && sRight + space_ <= rRight) {
    canvas.fillRect(QRect(sRight, s.top(), space_, s.height()), ColorToQColor(color_));
  }
}
