/*
 * Drives the application dialog as a user would, by typing, choosing a category and clicking rows,
 * and compares what it lists or hands back. Each test writes its desktop entries through a
 * TDesktop before it builds the dialog, and the fixture is declared first so that it outlives the
 * dialog. Results are read from the list's model, from ChosenFiles() and, for icons, from the
 * painted pixels. Row numbers in the tests rest on the list being sorted by name.
 */
#include "DesktopFixture.h"
#include "support/ModalHelper.h"
#include "support/TestRegistry.h"
#include "toolbar/Addapps.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QTest>

namespace {

QListView* List(QWidget* dialog) { return dialog->findChild<QListView*>(QStringLiteral("AppsListView")); }

// Reads the model rather than the painted rows, so it works on a dialog that was never shown. The
// names keep their row order, which makes each comparison a check of the sorting too.
QStringList Shown(QWidget* dialog) {
  QStringList names;
  const QAbstractItemModel* model = List(dialog)->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    names << model->index(row, 0).data().toString();
  }
  return names;
}

// Four applications that differ in each thing the search looks through.
void FourApplications(const TDesktop& desktop) {
  desktop.Entry(QStringLiteral("kdfix-alpha.desktop"),
                "Name=Kdfix Alpha\nExec=/bin/true\nCategories=Utility;\nComment=The first one\n");
  desktop.Entry(QStringLiteral("beta.desktop"),
                "Name=Beta Paint\nGenericName=Image Editor\nExec=true\nCategories=Graphics;2DGraphics;\n");
  desktop.Entry(QStringLiteral("gamma.desktop"),
                "Name=gamma\nKeywords=notes;jot;\nExec=/opt/kd/gammaprog --new %U\n");
  desktop.Entry(QStringLiteral("delta.desktop"), "Name=Delta\nExec=true\nCategories=GTK;Network;\n");
  // Must stay out of the list: no expected result names it, not even the one without search or
  // category.
  desktop.Entry(QStringLiteral("quiet.desktop"), "Name=Quiet\nExec=true\nNoDisplay=true\n");
}

}  // namespace

class AddappsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    // Qt Test runs this after each test function and each data row, so something left behind is
    // reported against the row that left it.
    const QString left = CheckNoLeftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
  }

  void theSearchAndTheCategoryFilter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("shown");
    const QString all = QStringLiteral("All categories");
    // The order ignores case: a plain character comparison would put the lower-case "gamma" after
    // "Kdfix Alpha".
    QTest::newRow("everything, by name")
        << "" << all << QStringList{"Beta Paint", "Delta", "gamma", "Kdfix Alpha"};
    QTest::newRow("name") << "kdfix alpha" << all << QStringList{"Kdfix Alpha"};
    // Each word is looked for by itself, and part of a word is enough: "Kdf" finds "Kdfix".
    QTest::newRow("words in any order and case") << "ALPHA Kdf" << all << QStringList{"Kdfix Alpha"};
    QTest::newRow("generic name") << "image" << all << QStringList{"Beta Paint"};
    QTest::newRow("keyword") << "jot" << all << QStringList{"gamma"};
    QTest::newRow("program") << "gammaprog" << all << QStringList{"gamma"};
    // All words must match. "alpha" alone would find Kdfix Alpha, but "zzz" rules it out.
    QTest::newRow("a word that matches nothing") << "alpha zzz" << all << QStringList{};
    // The filter shows its own name for a category: Delta's entry says Network, the box says
    // Internet.
    QTest::newRow("category") << ""
                              << "Internet" << QStringList{"Delta"};
    // An "a" is in all four names, so only the category can bring the list down to one row.
    QTest::newRow("category and search") << "a"
                                         << "Graphics" << QStringList{"Beta Paint"};
    // The gamma entry has no Categories line at all.
    QTest::newRow("no main category") << ""
                                      << "Other" << QStringList{"gamma"};
  }
  void theSearchAndTheCategoryFilter() {
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(QStringList, shown);
    TDesktop desktop;
    FourApplications(desktop);
    TApplicationsDlg dialog(nullptr);
    auto* categories = dialog.findChild<QComboBox*>(QStringLiteral("CategoryComboBox"));
    // Only known main categories get an item. Delta's GTK and Beta Paint's 2DGraphics add none, so
    // four entries give four categories besides the one for all.
    QCOMPARE(categories->count(), 5);  // all, Accessories, Graphics, Internet, Other
    categories->setCurrentText(category);
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("SearchEdit")), search);
    QCOMPARE(Shown(&dialog), shown);
    // The first row left is the one Enter takes.
    const QModelIndex current = List(&dialog)->currentIndex();
    // With no rows left both sides are empty strings: value(0) of an empty list, and the data of
    // an invalid index.
    QCOMPARE(current.data().toString(), shown.value(0));
  }

  // Typing and Enter takes the match; the arrows in the search box move
  // through the list; Escape takes nothing.
  void theKeyboardChoosesWithoutTheMouse() {
    TDesktop desktop;
    FourApplications(desktop);
    const QString alpha = desktop.apps + QStringLiteral("/kdfix-alpha.desktop");
    {
      TApplicationsDlg dialog(nullptr);
      dialog.show();
      // The keys go to whatever has the focus, not to a box looked up by name, so this also checks
      // that typing works right after opening.
      QTest::keyClicks(dialog.focusWidget(), QStringLiteral("kdfix alpha"));
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(dialog.ChosenFiles(), QStringList{alpha});
    }
    {
      TApplicationsDlg dialog(nullptr);
      dialog.show();
      // One step down from row 0, Beta Paint, reaches row 1, Delta.
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Down);
      // Key_Enter is the keypad's key; the block above used Key_Return, so both are covered.
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Enter);
      QCOMPARE(dialog.ChosenFiles(), QStringList{desktop.apps + QStringLiteral("/delta.desktop")});
    }
    {
      TApplicationsDlg dialog(nullptr);
      dialog.show();
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
      QVERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      QCOMPARE(dialog.ChosenFiles(), QStringList());
    }
  }

  void severalRowsComeInTheListsOrder() {
    TDesktop desktop;
    FourApplications(desktop);
    TApplicationsDlg dialog(nullptr);
    dialog.show();
    QListView* list = List(&dialog);
    // Holds list by reference, so once list is pointed at the second dialog the same helper clicks
    // there.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                        list->visualRect(list->model()->index(row, 0)).center());
    };
    // Clicked as Kdfix Alpha, Beta Paint, gamma (rows 3, 0, 2), but expected back as rows 0, 2, 3.
    click(3, Qt::NoModifier);
    click(0, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    ClickButton(&dialog, QStringLiteral("Add_Btn"));
    QCOMPARE(dialog.ChosenFiles(), QStringList({desktop.apps + QStringLiteral("/beta.desktop"),
                                                desktop.apps + QStringLiteral("/gamma.desktop"),
                                                desktop.apps + QStringLiteral("/kdfix-alpha.desktop")}));
    // Where one row is asked for, a click on another replaces it.
    TApplicationsDlg single(nullptr, false);
    single.show();
    list = List(&single);
    click(3, Qt::NoModifier);
    click(0, Qt::ControlModifier);
    ClickButton(&single, QStringLiteral("Add_Btn"));
    QCOMPARE(single.ChosenFiles(), QStringList({desktop.apps + QStringLiteral("/beta.desktop")}));
  }

  // Icons are read for the rows in view, and for others once they come
  // into view; the comment is the tooltip.
  void iconsComeAsRowsComeIntoView() {
    TDesktop desktop;
    desktop.Icon(QStringLiteral("kd-green"), Qt::green);
    for (int i = 0; i < 200; ++i) {
      // Three digits with leading zeros make name order equal number order, so row 199 is
      // application 199.
      desktop.Entry(QStringLiteral("app%1.desktop").arg(i, 3, 10, QLatin1Char('0')),
                    "Name=App " + QByteArray::number(i).rightJustified(3, '0') +
                        "\nExec=true\nIcon=kd-green\nComment=Number " + QByteArray::number(i) + "\n");
    }
    TApplicationsDlg dialog(nullptr);
    dialog.resize(400, 300);
    dialog.show();
    QListView* list = List(&dialog);
    const QModelIndex last = list->model()->index(199, 0);
    QCOMPARE(last.data(Qt::ToolTipRole).toString(), QStringLiteral("Number 199"));
    // As painted: the middle of the row's icon.
    const auto green = [&](const QModelIndex& index) {
      const QRect row = list->visualRect(index);
      const QImage shot = list->viewport()->grab().toImage();
      const QRect icon =
          QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, QSize(32, 32), row);
      // The shot is in device pixels and the row's rectangle in logical ones, hence the ratio.
      return shot.pixel(icon.center() * shot.devicePixelRatio()) == QColor(Qt::green).rgb();
    };
    QTRY_VERIFY(green(list->model()->index(1, 0)));  // row 0 is chosen, its icon tinted
    // The dialog's full height is more than the list can show, so this is an upper bound. With
    // rows 36 high it gives 300 / 36 + 1 = 9.
    const int inView = 300 / list->visualRect(last).height() + 1;
    QVERIFY2(dialog.IconsRead() <= inView, qPrintable(QString::number(dialog.IconsRead())));
    QVERIFY(!green(list->model()->index(inView + 1, 0)));
    list->scrollToBottom();
    QTRY_VERIFY(green(last));
    // The jump to the end passes over the rows between, whose icons must stay unread.
    QVERIFY(dialog.IconsRead() < 200);
  }
};

KD_TEST(AddappsTest)
#include "AddappsTest.moc"
