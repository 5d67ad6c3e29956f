/*
 * Builds one radio button per text and keeps each button's id in the button group equal to its
 * item's index, so checking, lookup and layout all work by index. Arrange computes the positions
 * afresh after a change of items, columns, size or font.
 */
#include "platform/forms/RadioGroup.h"

#include "platform/forms/Guard.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
  // This signal comes from clicks, not from setChecked, so SetItemIndex does not run OnClick.
  connect(group_, &QButtonGroup::idClicked, this, [this](int /*id*/) {
    if (OnClick) {
      RunGuarded([this] { OnClick(this); });
    }
  });
}

void TRadioGroup::SetItems(const QStringList& items) {
  for (QAbstractButton* button : group_->buttons()) {
    group_->removeButton(button);
    delete button;
  }
  items_ = items;
  for (int i = 0; i < items_.size(); ++i) {
    auto* button = new QRadioButton(items_.at(i), this);
    button->setObjectName(objectName() + QStringLiteral("_Item") + QString::number(i));
    group_->addButton(button, i);
    // A child created after its parent was shown stays hidden until shown itself.
    button->show();
  }
  Arrange();
}

void TRadioGroup::SetColumns(int value) {
  columns_ = value < 1 ? 1 : value;
  Arrange();
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < items_.size()) {
    group_->button(index)->setChecked(true);
    return;
  }
  // An exclusive group never lets its last checked button go.
  group_->setExclusive(false);
  for (QAbstractButton* button : group_->buttons()) {
    button->setChecked(false);
  }
  group_->setExclusive(true);
}

QRadioButton* TRadioGroup::Button(int index) const {
  return qobject_cast<QRadioButton*>(group_->button(index));
}

// The platform's arrangement: below the caption line, the items go down the
// first column, then the next, each column as wide as its share of the box.
void TRadioGroup::Arrange() {
  const int count = static_cast<int>(items_.size());
  // With no items perColumn would be 0 and the row height below would divide by it.
  if (count == 0) {
    return;
  }
  // Rounded up so that every item finds a place: 5 items in 2 columns give (5 + 1) / 2 = 3 per
  // column, items 0 to 2 and then 3 and 4.
  const int perColumn = (count + columns_ - 1) / columns_;
  const int top = fontMetrics().height() + 1;
  const int columnWidth = (width() - 10) / columns_;
  const int rowHeight = std::max(1, (height() - top - 4) / perColumn);
  // A button is no taller than its text needs and is centred in its row: a row of 26 with a font
  // height of 16 gives a button of 20, set 3 down.
  const int buttonHeight = std::min(rowHeight, fontMetrics().height() + 4);
  for (int i = 0; i < count; ++i) {
    const int column = i / perColumn;
    const int row = i % perColumn;
    group_->button(i)->setGeometry(8 + column * columnWidth,
                                   top + row * rowHeight + (rowHeight - buttonHeight) / 2, columnWidth - 2,
                                   buttonHeight);
  }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  Arrange();
}

void TRadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    Arrange();
  }
}
