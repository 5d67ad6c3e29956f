#include "platform/forms/Application.h"
#include "platform/forms/MessageBox.h"
#include "support/DialogDriver.h"
#include "support/TestRegistry.h"

#include <QHelpEvent>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Captions and file names as users write them, markup included.
const QStringList kUserTexts{
    QStringLiteral("a<b>doom</b>.exe"),
    QStringLiteral("Tom&lt;Jerry.exe"),
    QStringLiteral("<img src=\"/etc/hostname\">"),
    QStringLiteral("<qt>two  blanks & a tab\there"),
};

// What a rich-text widget would show for `html`.
QString Shown(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

}  // namespace

// User data reaches the screen as written: tooltips and message boxes never
// read it as markup.
class PlainTextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { Application().Reset(); }
  void cleanup() {
    QToolTip::hideText();
    Application().Reset();
  }

  void hintsShowAsWritten() {
    QWidget window;
    window.resize(100, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString& text : kUserTexts) {
      window.setToolTip(text);
      QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), window.mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(&window, &event);
      QCOMPARE(Shown(QToolTip::text()), text);
      QVERIFY(QToolTip::isVisible());
    }
    // A hint the hook rewrites is shown as written too.
    Application().OnShowHint = [](QString& hint, bool&, QWidget*) { hint = QStringLiteral("<i>new</i>"); };
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), window.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&window, &event);
    QCOMPARE(Shown(QToolTip::text()), QStringLiteral("<i>new</i>"));
  }

  void messageBoxesShowTextAsWritten() {
    for (const QString& text : kUserTexts) {
      Qt::TextFormat format = Qt::RichText;
      QString shown;
      OnNextModal([&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box != nullptr);
        format = box->textFormat();
        shown = box->text();
        box->accept();
      });
      MessageBox(nullptr, QStringLiteral("Unable to write to ") + text, QStringLiteral("caption"), MB_OK);
      QCOMPARE(format, Qt::PlainText);
      QCOMPARE(shown, QStringLiteral("Unable to write to ") + text);
    }
  }
};

KD_TEST(PlainTextTest)
#include "PlainTextTest.moc"
