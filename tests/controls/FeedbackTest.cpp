#include "controls/Feedback.h"
#include "platform/system/Metrics.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QToolTip>

namespace {

// A meter that counts how often it was painted.
class TCountingMeter final : public TDodovUzudu {
 public:
  using TDodovUzudu::TDodovUzudu;
  int Paints = 0;

 protected:
  void Paint(QPainter& canvas) override {
    ++Paints;
    TDodovUzudu::Paint(canvas);
  }
};

const QRgb kFore = qRgb(255, 0, 0);  // clRed, the dialog's meter
const QRgb kBack = qRgb(255, 255, 255);

// A meter of `w` x `h` without frame, red on white, with a caption that runs
// across the whole control so the text meets the fill edge.
void Plain(TDodovUzudu& meter, int w, int h) {
  meter.resize(w, h);
  meter.SetBevelDepth(0);
  meter.SetForeColor(0x0000FF);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(14);
  font.setBold(true);
  meter.setFont(font);
}

QImage Shot(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

QSet<QRgb> Colours(const QImage& image, const QRect& area) {
  QSet<QRgb> found;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) found.insert(image.pixel(x, y) & 0xFFFFFF);
  return found;
}

}  // namespace

class FeedbackTest final : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void NewMeterHasItsDesignedValues() {
    TDodovUzudu meter;
    QCOMPARE(meter.size(), QSize(180, 25));
    QCOMPARE(meter.BackColor(), 0xFFFFFF);
    QCOMPARE(meter.ForeColor(), 0xFF0000);
    QCOMPARE(meter.BorderStyle(), TMeterBase::bsNone);
    QCOMPARE(meter.Completed(), 50);
    QCOMPARE(meter.Total(), 100);
    QCOMPARE(meter.Percent(), 50);
    QVERIFY(meter.ShowPercent());
    QCOMPARE(meter.BevelDepth(), 1);
    QCOMPARE(meter.BevelType(), TDodovUzudu::btInset);
    QVERIFY(meter.Bitmap().isNull());
    QCOMPARE(meter.Direction(), TDodovUzudu::mdLeftToRight);
    QVERIFY(!meter.UseFontColor());
    QVERIFY(meter.ParentFont());
    QCOMPARE(meter.focusPolicy(), Qt::NoFocus);
  }

  void SettersKeepCompletedTotalAndPercentInStep_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("completed");
    QTest::addColumn<int>("percent");  // -1: not set
    QTest::addColumn<int>("wantTotal");
    QTest::addColumn<int>("wantCompleted");
    QTest::addColumn<int>("wantPercent");
    QTest::newRow("total 0 counts as 1") << 0 << 50 << -1 << 1 << 1 << 100;
    QTest::newRow("completed above total") << 100 << 110 << -1 << 100 << 100 << 100;
    QTest::newRow("percent above 100") << 100 << 50 << 150 << 100 << 100 << 100;
    QTest::newRow("percent of 3 truncates") << 3 << 3 << 50 << 3 << 1 << 50;
    QTest::newRow("third of 3") << 3 << 1 << -1 << 3 << 1 << 33;
    QTest::newRow("no overflow near the limit")
        << 2000000000 << 1999999999 << -1 << 2000000000 << 1999999999 << 99;
  }
  void SettersKeepCompletedTotalAndPercentInStep() {
    QFETCH(int, total);
    QFETCH(int, completed);
    QFETCH(int, percent);
    TDodovUzudu meter;
    meter.SetTotal(total);
    meter.SetCompleted(completed);
    if (percent >= 0) meter.SetPercent(static_cast<int16_t>(percent));
    QTEST(meter.Total(), "wantTotal");
    QTEST(meter.Completed(), "wantCompleted");
    QTEST(int(meter.Percent()), "wantPercent");
  }

  void RepaintsAtOnceOnlyWhenTheWholePercentChanges() {
    QWidget parent;
    parent.resize(200, 50);
    auto* meter = new TCountingMeter(&parent);
    meter->SetTotal(1000);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    meter->SetCompleted(500);
    int before = meter->Paints;
    meter->SetCompleted(505);  // still 50%
    QCOMPARE(meter->Paints, before);
    meter->SetCompleted(510);  // painted now, not at the next paint cycle
    QCOMPARE(meter->Paints, before + 1);
    before = meter->Paints;
    meter->SetCaption(QStringLiteral("Low"));
    meter->SetForeColor(0x00FF00);
    meter->SetForeColor(0x00FF00);  // the same value: nothing
    QCOMPARE(meter->Paints, before + 2);
  }

  void TextTakesTheOppositeColourExactlyAtTheFillEdge() {
    TDodovUzudu meter;
    Plain(meter, 120, 24);
    meter.SetCaption(QStringLiteral("MMMMMMMMMM"));
    meter.SetPercent(50);
    const QImage image = Shot(meter);
    // Only the two colours: the text is never smoothed into a third.
    QCOMPARE(Colours(image, image.rect()), QSet<QRgb>({kFore & 0xFFFFFF, kBack & 0xFFFFFF}));
    // Rows above the text: the plain fill edge between x 59 and 60.
    QCOMPARE(image.pixel(59, 0), kFore);
    QCOMPARE(image.pixel(60, 0), kBack);
    // Left of the edge the meter looks exactly as when full (white letters
    // on red), right of it exactly as when empty (red letters on white).
    meter.SetPercent(100);
    const QImage full = Shot(meter);
    meter.SetPercent(0);
    const QImage none = Shot(meter);
    QCOMPARE(image.copy(0, 0, 60, 24), full.copy(0, 0, 60, 24));
    QCOMPARE(image.copy(60, 0, 60, 24), none.copy(60, 0, 60, 24));
    // And there is text on both sides of the edge.
    QCOMPARE(Colours(full, QRect(0, 0, 60, 24)).size(), 2);
    QCOMPARE(Colours(none, QRect(60, 0, 60, 24)).size(), 2);
  }

  void PercentTextAndNoTextAtAll() {
    TDodovUzudu meter;
    Plain(meter, 80, 24);
    meter.SetPercent(100);
    QImage image = Shot(meter);
    // 100%: no empty part; the text shows white on red.
    QCOMPARE(Colours(image, image.rect()), QSet<QRgb>({kFore & 0xFFFFFF, kBack & 0xFFFFFF}));
    QCOMPARE(image.pixel(79, 0), kFore);
    meter.SetShowPercent(false);
    image = Shot(meter);
    QCOMPARE(Colours(image, image.rect()), QSet<QRgb>({kFore & 0xFFFFFF}));
    meter.SetPercent(25);
    image = Shot(meter);
    QCOMPARE(Colours(image, QRect(0, 0, 20, 24)), QSet<QRgb>({kFore & 0xFFFFFF}));
    QCOMPARE(Colours(image, QRect(20, 0, 60, 24)), QSet<QRgb>({kBack & 0xFFFFFF}));
  }

  void EachDirectionFillsFromItsOwnSide_data() {
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPoint>("inFill");
    QTest::addColumn<QPoint>("pastFill");
    // 100 x 40, 25%: 25 pixels across or 10 down.
    QTest::newRow("left to right") << int(TDodovUzudu::mdLeftToRight) << QPoint(24, 0) << QPoint(25, 0);
    QTest::newRow("right to left") << int(TDodovUzudu::mdRightToLeft) << QPoint(75, 0) << QPoint(74, 0);
    QTest::newRow("top to bottom") << int(TDodovUzudu::mdTopToBottom) << QPoint(0, 9) << QPoint(0, 10);
    QTest::newRow("bottom to top") << int(TDodovUzudu::mdBottomToTop) << QPoint(0, 30) << QPoint(0, 29);
  }
  void EachDirectionFillsFromItsOwnSide() {
    QFETCH(int, direction);
    QFETCH(QPoint, inFill);
    QFETCH(QPoint, pastFill);
    TDodovUzudu meter;
    Plain(meter, 100, 40);
    meter.SetShowPercent(false);
    meter.SetDirection(static_cast<TDodovUzudu::TMeterDirection>(direction));
    meter.SetPercent(25);
    const QImage image = Shot(meter);
    QCOMPARE(image.pixel(inFill), kFore);
    QCOMPARE(image.pixel(pastFill), kBack);
  }

  void BorderAndBevelInsetTheMeterWhileTheTextStaysCentred() {
    TDodovUzudu meter;
    meter.resize(76, 33);
    meter.SetForeColor(0x0000FF);
    meter.SetBevelType(TDodovUzudu::btRaised);
    meter.SetBevelDepth(2);
    meter.SetBorderStyle(TMeterBase::bsSingle);
    meter.SetShowPercent(false);
    meter.SetPercent(100);
    const QImage image = Shot(meter);
    const QRgb frame = ColorToQColor(clWindowFrame).rgb();
    const QRgb light = ColorToQColor(clBtnHighlight).rgb();
    const QRgb dark = ColorToQColor(clBtnShadow).rgb();
    // The one-pixel outline, then two rings of the raised bevel: light on the
    // top and left (and the top-right corner), dark on the bottom and right.
    QCOMPARE(image.pixel(0, 0), frame);
    QCOMPARE(image.pixel(75, 32), frame);
    for (int ring = 1; ring <= 2; ++ring) {
      QCOMPARE(image.pixel(ring, 16), light);
      QCOMPARE(image.pixel(38, ring), light);
      QCOMPARE(image.pixel(75 - ring, ring), light);
      QCOMPARE(image.pixel(75 - ring, 16), dark);
      QCOMPARE(image.pixel(38, 32 - ring), dark);
      QCOMPARE(image.pixel(ring, 32 - ring), dark);
    }
    // The meter itself starts 3 pixels in on every side.
    QCOMPARE(Colours(image, QRect(3, 3, 70, 27)), QSet<QRgb>({kFore & 0xFFFFFF}));

    // The same text lands at the same place with and without the frame.
    TDodovUzudu bare;
    bare.resize(76, 33);
    bare.SetBevelDepth(0);
    bare.SetForeColor(0x0000FF);
    bare.SetPercent(100);
    meter.SetShowPercent(true);
    const QImage framed = Shot(meter);
    const QImage plain = Shot(bare);
    QCOMPARE(framed.copy(3, 3, 70, 27), plain.copy(3, 3, 70, 27));
  }

  void TiledPictureIsInvertedOverTheEmptyPart() {
    QPixmap tile(4, 4);
    tile.fill(QColor(0, 128, 255));
    TDodovUzudu meter;
    Plain(meter, 40, 10);
    meter.SetShowPercent(false);
    meter.SetBitmap(tile);
    meter.SetBitmapDrawStyle(TDodovUzudu::dsTileInvert);
    meter.SetPercent(50);
    QImage image = Shot(meter);
    QCOMPARE(image.pixel(19, 9), qRgb(0, 128, 255));
    QCOMPARE(image.pixel(20, 9), qRgb(255, 127, 0));
    meter.SetBitmapDrawStyle(TDodovUzudu::dsStretch);
    image = Shot(meter);
    QCOMPARE(image.pixel(19, 9), qRgb(0, 128, 255));
    QCOMPARE(image.pixel(20, 9), kBack);
  }

  void HintShowsOnlyWhereHintsAreShown() {
    QWidget parent;
    parent.resize(200, 50);
    auto* meter = new TDodovUzudu(&parent);
    meter->setToolTip(QStringLiteral("hint"));
    parent.setProperty("ShowHint", false);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    auto ask = [&] {
      QToolTip::hideText();
      QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), meter->mapToGlobal(QPoint(1, 1)));
      QApplication::sendEvent(meter, &help);
      return QToolTip::isVisible();
    };
    QVERIFY(!ask());           // the parent shows no hints
    meter->SetShowHint(true);  // a setting of its own wins
    QVERIFY(!meter->ParentShowHint());
    QVERIFY(ask());
    QToolTip::hideText();
  }
};

KD_TEST(FeedbackTest)
#include "FeedbackTest.moc"
