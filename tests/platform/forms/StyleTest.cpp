/*
 * Checks that ApplyClassicLook installs a proxy over Qt's Windows style with a grey palette and
 * the expected fonts, and that hint settings made on the Application() object reach Qt. The hint
 * delay is read back through the installed style and the hint colour through QToolTip's palette,
 * so the look is applied before either is checked.
 */
#include "platform/forms/Application.h"
#include "platform/forms/Style.h"
#include "platform/system/Metrics.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QFontInfo>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>
#include <QToolTip>

class StyleTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { Application().Reset(); }
  void cleanup() { Application().Reset(); }

  void theClassicLook() {
    ApplyClassicLook(*qApp);
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    // The proxy's own identity says little about the look, so the base style it wraps is compared
    // by name, in lower case to ignore its spelling.
    QVERIFY(proxy != nullptr);
    QCOMPARE(proxy->baseStyle()->name().toLower(), QStringLiteral("windows"));

    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(QPalette::Button), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(palette.color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(palette.color(QPalette::Dark), QColor(0x80, 0x80, 0x80));
    QCOMPARE(palette.color(QPalette::Light), QColor(0xFF, 0xFF, 0xFF));
    QCOMPARE(palette.color(QPalette::Highlight), QColor(0x00, 0x00, 0x80));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(0x80, 0x80, 0x80));

    // The designed faces resolve to the metric-compatible Liberation fonts.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(),
             QStringLiteral("Liberation Serif"));
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"));
  }

  void hintsFollowTheApplicationObject() {
    ApplyClassicLook(*qApp);
    // The same style object is asked after each change, so a new pause has to show without the
    // look being applied again.
    QStyle* style = QApplication::style();
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 800);
    Application().SetHintPause(250);
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 250);
    // A negative pause counts as no delay: -5 comes out as 0.
    Application().SetHintPause(-5);
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
    // The number holds red in its lowest byte: 8454143 is 0x80FFFF, which gives red 255, green 255
    // and blue 128.
    Application().SetHintColor(8454143);
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(255, 255, 128));
  }
};

KD_TEST(StyleTest)
#include "StyleTest.moc"
