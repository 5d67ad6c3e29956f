#pragma once

class QApplication;
class QPalette;

// The classic look: Qt's "Windows" style with the classic palette (button face
// C0C0C0, shadows 808080, navy highlight, ...), Arial (Liberation Sans, which
// has the same metrics) as the default face, the application object's hint
// colour for tooltips and its hint pause before they show. The font names the
// forms use (Arial, Times New Roman, Courier New, System, MS Sans Serif) all
// resolve to the Liberation faces.
void ApplyClassicLook(QApplication& app);

// The classic palette on its own.
QPalette ClassicPalette();
