/*
 * Builds the About box: the constructor sets up the widgets, then FormCreate fills in the version
 * and centres the window, and every show event ends in a repaint.
 */
#include "about/About.h"

#include "app/Placement.h"
#include "app/SharedState.h"
#include "platform/forms/Artwork.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"

#include "ui_AboutDlg.h"

TAboutDlg::TAboutDlg(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::AboutDlg>()) {
  ui_->setupUi(this);
  SetBorderIcons(*this, 0);
  FixSize(*this);
  ui_->Image1->setPicture(ArtworkPixmap(artwork::kAbout));
  connect(ui_->OK_BTN, &QPushButton::clicked, this, [this] { RunGuarded([this] { OK_BTNClick(); }); });
  // Comes after setupUi, which creates the Version label, and after FixSize, since centring
  // measures the window.
  FormCreate();
}

TAboutDlg::~TAboutDlg() = default;

void TAboutDlg::FormCreate() {
  ui_->Version->setText(VersionText);
  PlaceWindowInCorner(this, 2);
}

void TAboutDlg::FormShow() { repaint(); }

void TAboutDlg::OK_BTNClick() { done(QDialog::Accepted); }

void TAboutDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormShow(); });
}
