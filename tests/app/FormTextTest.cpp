/*
 * Checks that labels showing file names and captions treat them as plain text. A QLabel left to
 * its default guesses the format and would render tags it finds, so both the text and the format
 * of each label are compared.
 */
#include "app/Errmsg.h"
#include "app/SharedState.h"
#include "support/DialogDriver.h"
#include "support/TestRegistry.h"
#include "toolbar/Comfrm.h"
#include "toolbar/Findapp.h"

#include <QLabel>
#include <QTest>

// Labels show names of files and entries: as written, never as markup.
class FormTextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void theMessageDialogShowsItsLinesAsWritten() {
    // One sample each of a tag pair, an entity and an image that names a local file.
    ErrorMsgLine1 = "a<b>doom</b>.exe";
    ErrorMsgLine2 = "Tom&lt;Jerry.exe";
    ErrorMsgLine3 = "<img src=\"/etc/hostname\">";
    QStringList texts;
    QList<Qt::TextFormat> formats;
    OnNextModal([&](QWidget* dialog) {
      for (const char* name : {"ErrorMsgLabel1", "ErrorMsgLabel2", "ErrorMsgLabel3"}) {
        const auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        texts << label->text();
        // text() returns the string that was set even when the label renders it as markup, so only
        // the format tells the two apart.
        formats << label->textFormat();
      }
      ClickButton(dialog, QStringLiteral("Button1"));
    });
    ShowErrorMessage(nullptr);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(texts, (QStringList{ErrorMsgLine1.str(), ErrorMsgLine2.str(), ErrorMsgLine3.str()}));
    QCOMPARE(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText, Qt::PlainText}));
  }

  // The labels that show an entry's caption or a program's file.
  void labelsOfCaptionsAndFilesAreAsWritten() {
    const QString text = QStringLiteral("<b>doom</b>&amp;.exe");
    // Set before the dialogs are built: they are never shown here, so their constructors must fill
    // the labels.
    CurrentAppFile = text;
    RemoveAppCaption = text;
    TCantLocateAppDlg cantLocate(nullptr);
    TConfirmRemoveDlg confirm(nullptr);
    for (const QLabel* label : {cantLocate.findChild<QLabel*>(QStringLiteral("AppLabel")),
                                confirm.findChild<QLabel*>(QStringLiteral("RemoveAppLabel"))}) {
      QVERIFY(label != nullptr);
      QCOMPARE(label->text(), text);
      QCOMPARE(label->textFormat(), Qt::PlainText);
    }
  }
};

KD_TEST(FormTextTest)
#include "FormTextTest.moc"
