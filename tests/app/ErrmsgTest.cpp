/*
 * Tests the modal error dialog, which shows three lines taken from the shared ErrorMsgLine
 * variables. A test sets the lines, registers a handler for the next modal dialog and then calls
 * ShowErrorMessage; the handler reads the dialog and has to close it.
 */
#include "app/Errmsg.h"
#include "app/SharedState.h"
#include "support/DialogDriver.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QTest>

namespace {

// Finds the labels by object name, so renaming one in the form breaks this helper.
QStringList Lines(QWidget* dialog) {
  QStringList lines;
  for (const char* name : {"ErrorMsgLabel1", "ErrorMsgLabel2", "ErrorMsgLabel3"}) {
    lines << dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  return lines;
}

}  // namespace

class ErrmsgTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void showsTheThreeLinesAndClosesWithOk() {
    ErrorMsgLine1 = "first";
    ErrorMsgLine2 = "second";
    ErrorMsgLine3 = "third";
    QStringList shown;
    QString caption;
    // Registered before the call that shows the dialog. The handler only stores what it sees: a
    // QCOMPARE inside it would return from the lambda and not from the test.
    OnNextModal([&](QWidget* dialog) {
      shown = Lines(dialog);
      caption = dialog->windowTitle();
      ClickButton(dialog, QStringLiteral("Button1"));
    });
    ShowErrorMessage(nullptr);
    QCOMPARE(shown,
             QStringList({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    QCOMPARE(caption, QStringLiteral("Kelpdock v1.2"));

    // The next message has no third line: the old one is not shown again.
    ErrorMsgLine1 = "again";
    ErrorMsgLine2 = "two";
    ErrorMsgLine3 = "";
    OnNextModal([&](QWidget* dialog) {
      shown = Lines(dialog);
      ClickButton(dialog, QStringLiteral("Button1"));
    });
    ShowErrorMessage(nullptr);
    // An empty line compares equal to a null QString.
    QCOMPARE(shown, QStringList({QStringLiteral("again"), QStringLiteral("two"), QString()}));
  }

  void escapeDoesNotCloseIt() {
    ErrorMsgLine1 = "stays";
    ErrorMsgLine2 = "";
    ErrorMsgLine3 = "";
    bool stillOpen = false;
    OnNextModal([&](QWidget* dialog) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      stillOpen = dialog->isVisible();
      // Escape must have no effect, so Return ends the dialog. The key goes to the widget with the
      // focus, or to the dialog if none has it.
      QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    });
    ShowErrorMessage(nullptr);
    QVERIFY(stillOpen);
  }

  void aLongLineIsCutAtTheLabel() {
    TErrorMsgDlg dialog(nullptr);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("ErrorMsgLabel1"));
    // The label has room for one line of text and does not wrap, so a longer text cannot push the
    // form apart.
    QCOMPARE(label->size(), QSize(417, 15));
    QVERIFY(!label->wordWrap());
  }
};

KD_TEST(ErrmsgTest)
#include "ErrmsgTest.moc"
