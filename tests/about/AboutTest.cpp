/*
 * Builds the about dialog against a fixed 1024 by 768 screen and checks its title, version label,
 * picture and centred position.
 */
#include "about/About.h"
#include "app/SharedState.h"
#include "platform/base/Seam.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/system/Metrics.h"
#include "support/Geometry.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QTest>

class AboutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void showsNameVersionAndPictureCentred() {
    InitSharedState();
    TFixedMetrics metrics(1024, 768);
    // Declared before the dialog, so the override is still in place when the dialog is destroyed.
    ScopedOverride<ISystemMetrics> seam(metrics);
    TAboutDlg about(nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("Kelpdock v1.2"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Version"))->text(), QStringLiteral("Version 1.2.0"));
    auto* image = about.findChild<TImage*>(QStringLiteral("Image1"));
    QCOMPARE(image->size(), QSize(144, 72));
    QVERIFY(!image->Picture().isNull());
    const QRect outer = OuterRect(&about);
    // A frame 300 wide and 200 high would have to start at (362, 284).
    QCOMPARE(outer.topLeft(), QPoint((1024 - outer.width()) / 2, (768 - outer.height()) / 2));
  }
};

KD_TEST(AboutTest)
#include "AboutTest.moc"
