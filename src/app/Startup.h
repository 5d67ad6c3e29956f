#pragma once

// The first steps of the toolbar window's creation: the single-instance guard
// (which ends the program when a copy already runs), the program directory,
// the help file, the default icon library's path, the preferences file and
// the preferences.
void ConfigureStartUp();

// Brings the already running copy of the program forward.
void ActivatePreviousInstance();

// The [Ports] section of the preferences file: which device each port name
// stands for (COM1=/dev/ttyUSB0) and whether the port probe may open a device
// to see whether it is held (ProbeByOpening=0 keeps it from ever opening one).
// The port services start later, once the toolbar is on screen (ShowAtStart).
void LoadPortSettings();
// The same again once the program runs (after Options is applied): a map
// corrected by hand is in force without a restart, its services started at
// once.
void ReloadPortSettings();
