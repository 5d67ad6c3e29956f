#include "ToolbarFixture.h"
#include "platform/forms/Application.h"
#include "support/TestRegistry.h"
#include "toolbar/Mainwin.h"

#include <QDir>
#include <QTest>

class KelpdockAppTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The toolbar's application component applies its stored values to the
  // application object: with other values there before, they must change.
  void theToolbarsStoredValuesReachTheApplication() {
    TProgramDir dir;
    Application().SetHintColor(0x112233);
    Application().SetHintPause(50);
    Application().SetTitle(QStringLiteral("before"));
    Application().SetHelpFile(QStringLiteral("/elsewhere/OTHER.HLP"));
    Application().SetIcon(QIcon());
    TMainWindowDlg window;
    QCOMPARE(Application().HintColor(), 8454143);
    QCOMPARE(Application().HintPause(), int16_t(800));
    QCOMPARE(Application().Title(), QStringLiteral("Kelpdock v1.2"));
    QVERIFY(!Application().Icon().isNull());
    // The creation replaces the stored help file with the program's own.
    QCOMPARE(QDir::cleanPath(Application().HelpFile()),
             QDir::cleanPath(dir.Path(QStringLiteral("KELPDOK.HLP"))));
  }
};

KD_TEST(KelpdockAppTest)
#include "KelpdockAppTest.moc"
