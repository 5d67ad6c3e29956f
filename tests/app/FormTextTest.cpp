#include "app/Errmsg.h"
#include "app/SharedState.h"
#include "support/DialogDriver.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QXmlStreamReader>

// Labels show names of files and entries: as written, never as markup.
class FormTextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { InitSharedState(); }

  void theMessageDialogShowsItsLinesAsWritten() {
    ErrorMsgLine1 = "a<b>doom</b>.exe";
    ErrorMsgLine2 = "Tom&lt;Jerry.exe";
    ErrorMsgLine3 = "<img src=\"/etc/hostname\">";
    QStringList texts;
    QList<Qt::TextFormat> formats;
    OnNextModal([&](QWidget* dialog) {
      for (const char* name : {"ErrorMsgLabel1", "ErrorMsgLabel2", "ErrorMsgLabel3"}) {
        const auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        texts << label->text();
        formats << label->textFormat();
      }
      ClickButton(dialog, QStringLiteral("Button1"));
    });
    ShowErrorMessage(nullptr);
    QCOMPARE(texts, (QStringList{ErrorMsgLine1.str(), ErrorMsgLine2.str(), ErrorMsgLine3.str()}));
    QCOMPARE(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText, Qt::PlainText}));
  }

  // Every label of every form, those to come included.
  void everyLabelOfEveryFormIsPlainText() {
    const QDir forms(QStringLiteral(KD_SOURCE_DIR "/resources/forms"));
    const QStringList files = forms.entryList({QStringLiteral("*.ui")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    QStringList richLabels;
    for (const QString& file : files) {
      QFile in(forms.filePath(file));
      QVERIFY(in.open(QIODevice::ReadOnly));
      QXmlStreamReader xml(&in);
      QString label;  // the label being read, if any
      bool plain = false;
      int depth = 0, labelDepth = -1;
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          ++depth;
          if (xml.name() == QLatin1String("widget") &&
              xml.attributes().value(QLatin1String("class")) == QLatin1String("QLabel")) {
            label = xml.attributes().value(QLatin1String("name")).toString();
            labelDepth = depth;
            plain = false;
          } else if (labelDepth > 0 && xml.name() == QLatin1String("property") &&
                     xml.attributes().value(QLatin1String("name")) == QLatin1String("textFormat")) {
            plain =
                xml.readElementText(QXmlStreamReader::IncludeChildElements) == QLatin1String("Qt::PlainText");
            --depth;
          }
        } else if (xml.isEndElement()) {
          if (depth == labelDepth) {
            if (!plain) richLabels << file + QLatin1Char(':') + label;
            labelDepth = -1;
          }
          --depth;
        }
      }
      QVERIFY2(!xml.hasError(), qPrintable(file + QStringLiteral(": ") + xml.errorString()));
    }
    QCOMPARE(richLabels, QStringList());
  }
};

KD_TEST(FormTextTest)
#include "FormTextTest.moc"
