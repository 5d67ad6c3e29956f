#pragma once

#include <QGroupBox>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

// The form library's radio group: a group box of radio buttons made from a
// list of texts, laid out top to bottom in Columns columns of equal width
// below the caption. ItemIndex is the checked item, -1 with none.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)

 public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  QStringList Items() const { return items_; }
  // New buttons, none checked.
  void SetItems(const QStringList& items);
  int Columns() const { return columns_; }
  // Values below 1 count as 1.
  void SetColumns(int value);
  int ItemIndex() const;
  // An index outside the items checks none.
  void SetItemIndex(int index);

  QRadioButton* Button(int index) const;

  // Runs when the user checks an item.
  std::function<void(QObject* sender)> OnClick;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Arrange();

  QStringList items_;
  int columns_ = 1;
  QButtonGroup* group_ = nullptr;
};
