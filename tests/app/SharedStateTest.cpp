/*
 * Checks the program's global variables: the values InitSharedState gives them, and the length at
 * which the bounded text types cut what is assigned. The globals outlive each test, so both tests
 * call InitSharedState themselves.
 */
#include "app/SharedState.h"
#include "support/TestRegistry.h"

#include <QTest>

class SharedStateTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void startValues() {
    // Changed beforehand, so that the checks below prove a reset and not just untouched initial
    // values.
    ToolBarCaption = "changed";
    MaxIconsShown = 30;
    FirstVisibleEntry = 7;
    InitSharedState();
    QCOMPARE(ToolBarCaption.str(), QString());
    QCOMPARE(MaxIconsShown, int16_t(8));
    QCOMPARE(ToolBarBarColor, int32_t(-16));
    QCOMPARE(AppCommPortSettings.str(), QStringLiteral("COM1"));
    QCOMPARE(VersionText.str(), QStringLiteral("Version 1.2.0"));
    QCOMPARE(ProductTitle.str(), QStringLiteral("Kelpdock v1.2"));
    QCOMPARE(FirstVisibleEntry, int16_t(1));
    QCOMPARE(LastVisibleEntry, int16_t(0));
    // A failed QVERIFY returns from the test, so the fonts are not dereferenced below when null.
    QVERIFY(TimerFont != nullptr && OldTimerFont != nullptr);
    QVERIFY(!TimerFont->Bold && !TimerFont->Italic && !TimerFont->Underline && !TimerFont->StrikeOut);
  }

  void boundedTextsAreCutAtTheirBound() {
    InitSharedState();
    CurrentAppCaption = QString(60, QLatin1Char('x'));
    QCOMPARE(CurrentAppCaption.str().size(), 45);
    AppCommPortSettings = "COM1234567";
    QCOMPARE(AppCommPortSettings.str(), QStringLiteral("COM123"));
    // A character outside the basic plane counts once and is never split.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // Seven characters in nine UTF-16 units: the bound of six keeps ABCDE and one whole clef,
    // seven units.
    AppCommPortSettings = QStringLiteral("ABCDE") + clef + clef;
    QCOMPARE(AppCommPortSettings.str(), QStringLiteral("ABCDE") + clef);
    ProgramDir = QString(300, QLatin1Char('p'));
    QCOMPARE(ProgramDir.str().size(), 255);
  }
};

KD_TEST(SharedStateTest)
#include "SharedStateTest.moc"
