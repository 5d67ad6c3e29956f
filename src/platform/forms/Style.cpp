/*
 * Gives the whole Qt application a classic desktop look: a proxy around Qt's Windows style, a
 * palette built from named system colours, and substituted fonts. ApplyClassicLook installs these
 * in turn. The application object supplies the tooltip settings: its hint colour is read when a
 * palette is built, its pause each time Qt asks the style for the delay.
 */
#include "platform/forms/Style.h"

#include "platform/forms/Application.h"
#include "platform/system/Metrics.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace {

// The Windows style, with the tooltip delay taken from the application object.
class TClassicStyle final : public QProxyStyle {
 public:
  // The proxy takes ownership of the style created here.
  TClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) {
      const int pause = Application().HintPause();
      // A negative pause counts as no delay.
      return pause > 0 ? pause : 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

}  // namespace

QPalette ClassicPalette() {
  const auto c = [](int32_t color) { return ColorToQColor(color); };
  QPalette palette;
  // All three groups get the same colours first, so an inactive window looks like an active one.
  // The Disabled colours set below must come after this loop, which would otherwise overwrite
  // them.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, c(clBtnFace));
    palette.setColor(group, QPalette::WindowText, c(clWindowText));
    palette.setColor(group, QPalette::Base, c(clWindow));
    palette.setColor(group, QPalette::AlternateBase, c(clBtnFace));
    palette.setColor(group, QPalette::Text, c(clWindowText));
    palette.setColor(group, QPalette::Button, c(clBtnFace));
    palette.setColor(group, QPalette::ButtonText, c(clBtnText));
    palette.setColor(group, QPalette::BrightText, c(clWhite));
    palette.setColor(group, QPalette::Light, c(clBtnHighlight));
    palette.setColor(group, QPalette::Midlight, c(clBtnFace));
    palette.setColor(group, QPalette::Mid, c(clBtnShadow));
    palette.setColor(group, QPalette::Dark, c(clBtnShadow));
    palette.setColor(group, QPalette::Shadow, c(clWindowFrame));
    palette.setColor(group, QPalette::Highlight, c(clHighlight));
    palette.setColor(group, QPalette::HighlightedText, c(clHighlightText));
    palette.setColor(group, QPalette::Link, c(clBlue));
    palette.setColor(group, QPalette::LinkVisited, c(clPurple));
    palette.setColor(group, QPalette::PlaceholderText, c(clGrayText));
    // A palette already built keeps the hint colour it was given here.
    palette.setColor(group, QPalette::ToolTipBase, c(Application().HintColor()));
    palette.setColor(group, QPalette::ToolTipText, c(clBlack));
  }
  // Disabled text is engraved grey, as on the classic desktop.
  palette.setColor(QPalette::Disabled, QPalette::WindowText, c(clGrayText));
  palette.setColor(QPalette::Disabled, QPalette::Text, c(clGrayText));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, c(clGrayText));
  // A disabled edit field takes the button face as its background and so blends into the form.
  palette.setColor(QPalette::Disabled, QPalette::Base, c(clBtnFace));
  palette.setColor(QPalette::Inactive, QPalette::Highlight, c(clHighlight));
  return palette;
}

void ApplyClassicLook(QApplication& app) {
  const QString sans = QStringLiteral("Liberation Sans");
  // Qt turns to a substitute when the named family is not found, so forms can go on asking for the
  // names they were designed with.
  QFont::insertSubstitution(QStringLiteral("Arial"), sans);
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), sans);
  QFont::insertSubstitution(QStringLiteral("Helv"), sans);
  QFont::insertSubstitution(QStringLiteral("System"), sans);
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));

  // QApplication takes ownership of the style. The palette and font follow it, so that these
  // explicit choices are what stands in the end.
  QApplication::setStyle(new TClassicStyle);
  QApplication::setPalette(ClassicPalette());
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  QApplication::setFont(font);
  // Hint colour and pause are the application object's.
  Application().SetHintColor(Application().HintColor());
  (void)app;
}
