/*
 * Builds speed buttons, lights and the clock panel, asks Qt for the accessible interface of each,
 * and compares its role, name, description and press action with the state set through the widget
 * itself. Every test keeps one interface and queries it again after changing the widget, so the
 * answers must follow the live state. The press action has to reach the same handlers as a real
 * click, which a click counter or the panel's mode shows.
 */
#include "platform/forms/SpeedButton.h"
#include "support/TestRegistry.h"
#include "timerbar/Graflite.h"
#include "timerbar/PanClock.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

namespace {

// Qt's accessibility cache owns the interface, so no test deletes it.
QAccessibleInterface* Accessible(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (accessible == nullptr) {
    QTest::qFail("no accessible interface", __FILE__, __LINE__);
  }
  return accessible;
}

}  // namespace

// The timer bar's own controls and the speed buttons, as a screen reader
// sees them: a role, a name that says what they are, and the action a click
// would take.
class AccessibleControlsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void speedButtonsPressLikeAClick() {
    QWidget window;
    auto* button = new TSpeedButton(&window);
    button->setHint(QStringLiteral("Move to the right"));
    int clicks = 0;
    button->OnClick = [&](QObject*) { ++clicks; };
    QAccessibleInterface* accessible = Accessible(button);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Move to the right"));
    // An explicit accessible name takes precedence over the hint, which serves as the name until
    // one is set.
    button->setAccessibleName(QStringLiteral("Options"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Options"));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks, 1);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(button, key);
    }
    // One press through the interface and one for each of the three keys make 4.
    QCOMPARE(clicks, 4);
    // Tab reaches the button, but clicking it does not take the focus from another control.
    QCOMPARE(button->focusPolicy(), Qt::TabFocus);
    // Disabling must also stop the accessible action, so the count stays at 4.
    button->setEnabled(false);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks, 4);
  }

  void lightsSayWhatTheyShow() {
    QWidget window;
    auto* light = new TGraphicLight(&window);
    light->setHint(QStringLiteral("Port is active."));
    light->setActiveLight(TGraphicLight::alGreen);
    QAccessibleInterface* accessible = Accessible(light);
    QCOMPARE(accessible->role(), QAccessible::Indicator);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Port is active."));
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("lit"));
    light->setActiveLight(TGraphicLight::alGray);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("off"));
  }

  // The panel reads its text; pressing it switches what it shows, as a click does.
  void thePanelReadsItsText() {
    QWidget window;
    auto* panel = new TPanelClock(&window);
    panel->setPanelMode(TPanelClock::pmResources);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Takes a reading first, because the name is made from the values the panel holds.
    panel->UpdateStep();
    QAccessibleInterface* accessible = Accessible(panel);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    const QString resources = accessible->text(QAccessible::Name);
    // No fixed readings are installed here, so only the form of the text is checked, not its
    // figures.
    QVERIFY2(resources.startsWith(QStringLiteral("GDI:")) && resources.contains(QStringLiteral(" SYS:")) &&
                 resources.contains(QStringLiteral(" USR:")) && resources.endsWith(u'%'),
             qPrintable(resources));
    QCOMPARE(accessible->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(panel->PanelMode(), TPanelClock::pmClock);
    panel->repaint();  // the clock's text is what was drawn last
    QVERIFY(!panel->ClockText().isEmpty());
    QVERIFY(accessible->text(QAccessible::Name).startsWith(panel->ClockText()));
  }
};

KD_TEST(AccessibleControlsTest)
#include "AccessibleControlsTest.moc"
