/*
 * Checks the lamp widget at two levels: the bitmap name derived from colour, size and darkness,
 * and the pixels a grab of the widget shows. The static BitmapName() maps a given state to a name
 * that LoadBitmap() turns into a pixmap, while the member without arguments gives the name for the
 * lamp's current state. Comparing a grab with that pixmap ties the two levels together. The last
 * test counts paints, to show that setting an unchanged state costs none.
 */
#include "platform/forms/Artwork.h"
#include "support/PaintCounter.h"
#include "support/TestRegistry.h"
#include "timerbar/Graflite.h"

#include <QImage>
#include <QTest>

class GrafliteTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void everyStateHasItsBitmap() {
    // Indexed by the enum value, so the order must follow TActiveLight from alRed to alWhite. The
    // spellings are those of the bitmap names.
    const QString colours[] = {"RED", "BLUE", "GREEN", "YELLOW", "MANGENTA", "GRAY", "CYAN", "WHITE"};
    QSet<QString> names;
    for (int light = TGraphicLight::alRed; light <= TGraphicLight::alWhite; ++light) {
      for (const bool heavy : {false, true}) {
        for (const bool dark : {false, true}) {
          const QString name = TGraphicLight::BitmapName(TGraphicLight::TActiveLight(light), heavy, dark);
          // One state is named BLACK and holds no colour word: the dark white lamp in the larger
          // size.
          QVERIFY2(name.contains(colours[light]) || name == QLatin1String("BLACK"), qPrintable(name));
          const QPixmap bitmap = LoadBitmap(name);
          QVERIFY2(!bitmap.isNull(), qPrintable(name));
          QCOMPARE(bitmap.size(), heavy ? QSize(15, 15) : QSize(17, 17));
          names.insert(name);
        }
      }
    }
    // 8 colours x 2 sizes x 2 brightnesses give 32; fewer would mean that two states share a name.
    QCOMPARE(names.size(), 32);
    QCOMPARE(TGraphicLight::BitmapName(TGraphicLight::alWhite, false, true), QStringLiteral("BLACK"));
    QCOMPARE(TGraphicLight::BitmapName(TGraphicLight::alWhite, true, true),
             QStringLiteral("DARK_WHITE_LITE"));
    QCOMPARE(TGraphicLight::BitmapName(TGraphicLight::alRed, false, true), QStringLiteral("DARK_RED"));
    QCOMPARE(TGraphicLight::BitmapName(TGraphicLight::alCyan, true, false), QStringLiteral("CYAN_LITE"));
    // A name that leads out of the bitmaps' own folder gives a null pixmap, just as an unknown
    // name does.
    QVERIFY(LoadBitmap(QStringLiteral("../kelpdock32")).isNull());
    QVERIFY(LoadBitmap(QStringLiteral("NO_SUCH_LAMP")).isNull());
  }

  // Lit lamps glow in their colour; dark ones are dimmer.
  void litLampsAreBrighterThanDarkOnes() {
    for (const bool heavy : {false, true}) {
      const QImage lit =
          LoadBitmap(TGraphicLight::BitmapName(TGraphicLight::alGreen, heavy, false)).toImage();
      const QImage dark =
          LoadBitmap(TGraphicLight::BitmapName(TGraphicLight::alGreen, heavy, true)).toImage();
      // Integer division puts the sample at (9, 9) in the 15-pixel bitmap, just off its centre at
      // (7, 7).
      const QColor litCentre = lit.pixelColor(lit.width() / 2 + 2, lit.height() / 2 + 2);
      const QColor darkCentre = dark.pixelColor(dark.width() / 2 + 2, dark.height() / 2 + 2);
      QVERIFY(litCentre.green() > 180 && litCentre.red() < 100);
      QVERIFY(darkCentre.green() < 160 && darkCentre.green() > darkCentre.red());
      QCOMPARE(lit.pixelColor(0, 0).alpha(), 0);  // round: the corners are clear
    }
  }

  void aNewLightIsALitSmallGreenLampDrawnAtOneOne() {
    QWidget parent;
    parent.setStyleSheet(QStringLiteral("background: black"));
    TGraphicLight light(&parent);
    QCOMPARE(light.size(), QSize(17, 17));
    QCOMPARE(light.BitmapName(), QStringLiteral("GREEN_LITE"));
    const QImage shot = light.grab().toImage();
    const QImage bitmap = LoadBitmap(QStringLiteral("GREEN_LITE")).toImage();
    const QPoint centre(8, 8);
    // The 15-pixel bitmap sits unscaled in the 17-pixel widget with a one-pixel margin, so its
    // pixel (8, 8) appears at (9, 9).
    QCOMPARE(shot.pixelColor(centre + QPoint(1, 1)).rgb(), bitmap.pixelColor(centre).rgb());
  }

  // Bitmaps are kept between paints: each change of state still shows its own.
  void eachPaintShowsTheCurrentState() {
    TGraphicLight light;
    const QPoint centre(8, 8);
    // Neighbouring steps change either the colour or the brightness, and the last returns to the
    // first state, so a kept bitmap shown for the wrong state would differ.
    const struct {
      TGraphicLight::TActiveLight colour;
      bool dark;
    } steps[] = {{TGraphicLight::alGreen, false},
                 {TGraphicLight::alGreen, true},
                 {TGraphicLight::alRed, true},
                 {TGraphicLight::alRed, false},
                 {TGraphicLight::alGreen, false}};
    for (const auto& step : steps) {
      light.setActiveLight(step.colour);
      light.setDarkLite(step.dark);
      const QImage shot = light.grab().toImage();
      const QImage bitmap = LoadBitmap(light.BitmapName()).toImage();
      QCOMPARE(shot.pixelColor(centre + QPoint(1, 1)).rgb(), bitmap.pixelColor(centre).rgb());
    }
  }

  // The timer bar's form stores only the colour and DarkLite = False.
  void aStoredGrayLampShowsGrayLite() {
    TGraphicLight light;
    // Set by property name, as a form loader would. A name the class did not declare would only
    // add a dynamic property and leave the lamp at GREEN_LITE.
    light.setProperty("ActiveLight", TGraphicLight::alGray);
    light.setProperty("DarkLite", false);
    QCOMPARE(light.BitmapName(), QStringLiteral("GRAY_LITE"));
  }

  void settingTheSameStateAgainDoesNotRepaint() {
    TGraphicLight light;
    light.show();
    QVERIFY(QTest::qWaitForWindowExposed(&light));
    // Lets paints still pending from show() finish before counting starts.
    QCoreApplication::processEvents();
    TPaintCounter counter(&light);
    light.setActiveLight(TGraphicLight::alGray);
    light.setActiveLight(TGraphicLight::alGray);
    // Read without running the event loop, so the setter must have painted before it returned.
    QCOMPARE(counter.Paints, 1);
    light.setDarkLite(true);
    light.setDarkLite(true);
    // A new lamp is heavy already, so this adds no paint: one for the colour and one for the
    // darkness make 2.
    light.setHeavyLite(true);  // already
    QCOMPARE(counter.Paints, 2);
    QCOMPARE(light.BitmapName(), QStringLiteral("DARK_GRAY_LITE"));
  }
};

KD_TEST(GrafliteTest)
#include "GrafliteTest.moc"
