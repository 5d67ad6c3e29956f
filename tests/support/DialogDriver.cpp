/*
 * Answers modal dialogs from a 10 ms timer, which keeps firing while the code that opened the
 * dialog waits in its event loop. Arming an answer stores it in one shared driver and starts the
 * timer; each tick looks at the active modal widget and hands it to the next answer. The helpers
 * that click and type are meant to be called from such an answer.
 */
#include "support/DialogDriver.h"

#include "support/ModalHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>

namespace {

struct TDriver {
  std::deque<std::function<void(QWidget*)>> once;
  std::function<void(QWidget*)> every;
  QPointer<QWidget> lastAnswered;
  QTimer* timer = nullptr;
};

TDriver& Driver() {
  static TDriver driver;
  return driver;
}

// Queued answers go before the standing one. The dialog answered last is skipped, so one that
// stays open is not answered on each tick; the QPointer turns null when that dialog is deleted.
void Poll() {
  TDriver& driver = Driver();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() || modal == driver.lastAnswered) {
    return;
  }
  std::function<void(QWidget*)> answer;
  if (!driver.once.empty()) {
    answer = std::move(driver.once.front());
    driver.once.pop_front();
  } else if (driver.every) {
    answer = driver.every;
  } else {
    return;
  }
  // Set before the call, as the answer may open a further dialog whose own answer moves this mark
  // on.
  driver.lastAnswered = modal;
  answer(modal);
}

void EnsurePolling() {
  TDriver& driver = Driver();
  if (driver.timer == nullptr) {
    driver.timer = new QTimer(qApp);
    driver.timer->setInterval(10);
    QObject::connect(driver.timer, &QTimer::timeout, &Poll);
  }
  driver.timer->start();
}

}  // namespace

void OnNextModal(std::function<void(QWidget*)> answer) {
  Driver().once.push_back(std::move(answer));
  EnsurePolling();
}

void OnEveryModal(std::function<void(QWidget*)> answer) {
  Driver().every = std::move(answer);
  EnsurePolling();
}

// Answers queued for a single dialog stay armed, and the timer runs on for them.
void StopAnsweringModals() { Driver().every = nullptr; }

int PendingModalAnswers() { return static_cast<int>(Driver().once.size()); }

void ClickButton(QWidget* dialog, const QString& name) {
  auto* button = qobject_cast<QAbstractButton*>(FindControl(dialog, name));
  QVERIFY2(button != nullptr, qPrintable(QStringLiteral("no button ") + name));
  QVERIFY2(button->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
  button->click();
}

void TypeInto(QWidget* dialog, const QString& name, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(FindControl(dialog, name))) {
    edit->setFocus();
    edit->selectAll();
    edit->clear();
    // Real key events, so validators and key handlers see the text; the combo box below gets it
    // set directly.
    QTest::keyClicks(edit, text);
    return;
  }
  auto* combo = qobject_cast<QComboBox*>(FindControl(dialog, name));
  QVERIFY2(combo != nullptr && combo->isEditable(), qPrintable(QStringLiteral("no edit ") + name));
  combo->setEditText(text);
}

void ChooseFile(QWidget* dialog, const QString& path) {
  auto* files = qobject_cast<QFileDialog*>(dialog);
  QVERIFY2(files != nullptr, "no file dialog");
  auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY2(name != nullptr, "no file name box");
  name->setText(path);
  static_cast<QDialog*>(files)->accept();  // public in QDialog, QFileDialog's own runs
}
