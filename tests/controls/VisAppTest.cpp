/*
 * Checks that TVisualApp is a view onto the single Application() object: values are written
 * through one side and read through the other, in both directions. Because that object outlives
 * the test, init saves its settings before the test and cleanup puts them back.
 */
#include "controls/VisApp.h"
#include "platform/forms/Application.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <memory>

class VisAppTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Every property is the application's own: what one side writes the other
  // reads, and it outlasts the component. Values differ from the application's
  // start values, so a property that wrote nothing would show.
  void init() {
    savedTitle_ = Application().Title();
    savedHelp_ = Application().HelpFile();
    savedColor_ = Application().HintColor();
    savedPause_ = Application().HintPause();
    savedIcon_ = Application().Icon();
  }
  void cleanup() {
    // A failing QCOMPARE returns from the test function at once, so the restoring is done here,
    // where Qt Test still gets to it.
    Application().SetTitle(savedTitle_);
    Application().SetHelpFile(savedHelp_);
    Application().SetHintColor(savedColor_);
    Application().SetHintPause(savedPause_);
    Application().SetIcon(savedIcon_);
    // Cleared rather than restored: the handler set by the test captures its local counter by
    // reference and must not be called once the test has returned.
    Application().OnIdle = nullptr;
  }

  void propertiesAreTheApplicationsOwn() {
    auto component = std::make_unique<TVisualApp>();
    component->setTitle(QStringLiteral("Another title"));
    component->setHelpFile(QStringLiteral("/tmp/other.hlp"));
    component->setHintColor(0x123456);
    component->setHintPause(1234);
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    component->setIcon(QIcon(QPixmap::fromImage(square)));
    QCOMPARE(Application().Title(), QStringLiteral("Another title"));
    QCOMPARE(Application().HelpFile(), QStringLiteral("/tmp/other.hlp"));
    QCOMPARE(Application().HintColor(), 0x123456);
    QCOMPARE(Application().HintPause(), int16_t(1234));
    QCOMPARE(Application().Icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

    // Now the other direction: written on the application, read through the component, once by
    // getter and once by property name.
    Application().SetHintPause(77);
    Application().SetTitle(QStringLiteral("Set elsewhere"));
    QCOMPARE(component->HintPause(), int16_t(77));
    QCOMPARE(component->property("Title").toString(), QStringLiteral("Set elsewhere"));

    int idles = 0;
    component->OnIdle() = [&idles](QObject*, bool&) { ++idles; };
    bool done = false;
    // Called directly, so the count of 1 does not depend on an event loop becoming idle.
    Application().OnIdle(nullptr, done);
    QCOMPARE(idles, 1);

    // A second component overwrites the first's settings; neither undoes them.
    TVisualApp second;
    second.setHintColor(0x654321);
    QCOMPARE(component->HintColor(), 0x654321);
    // Destroys the first component while the second still exists; the colour stays 0x654321, not
    // the 0x123456 the first one had set.
    component.reset();
    QCOMPARE(Application().HintColor(), 0x654321);
    QCOMPARE(Application().Title(), QStringLiteral("Set elsewhere"));
  }

 private:
  QString savedTitle_;
  QString savedHelp_;
  int32_t savedColor_ = 0;
  int16_t savedPause_ = 0;
  QIcon savedIcon_;
};

KD_TEST(VisAppTest)
#include "VisAppTest.moc"
