#pragma once

#include <cstdint>
#include <functional>

class QWidget;
class TPanel;
class TSpeedButton;

// What the toolbar's commands and dialogs, the entry mover and the timer bar
// may ask of the toolbar window. The window fills it in when it is made and
// lends it out; they reach the window only through it, never through its
// header or its methods, so a change to one of them never means reading the
// window whole.
struct TToolBarHost {
  // The toolbar window: the owner of dialogs and the holder of the pop-up
  // menu's items.
  QWidget* Window = nullptr;
  // The panel that fills the window (its colour, the focus after a start).
  TPanel* IconPanel = nullptr;
  // The strip: the panel the entry buttons stand in, first entry first, and
  // the frame that shows part of it.
  TPanel* Strip = nullptr;
  TPanel* StripFrame = nullptr;
  // How many entries the strip holds. The buttons of those never in view
  // may not be made yet: the strip's children are fewer then.
  std::function<int()> StripEntryCount;
  // The command column's remove button, off while there is nothing to remove.
  TSpeedButton* RemoveButton = nullptr;

  // Builds the strip again and shows its first entries. `reason` is what
  // ToolBarRebuildReason holds meanwhile (1 an entry was added, 3 one was
  // removed, 4 the settings or the order changed); with `computeWidth` false
  // the strip keeps its width (a new order of the same entries).
  std::function<void(int16_t reason, bool computeWidth)> Rebuild;
  // The window's activation steps, as after an entry was added or removed.
  std::function<void()> Activate;
  // One step of the strip, as the arrow buttons make it: towards the last
  // entry, or back towards the first.
  std::function<void(bool towardsLast)> ScrollStep;
  // The toolbar's Options command, as its own button runs it.
  std::function<void()> RunOptions;
};
