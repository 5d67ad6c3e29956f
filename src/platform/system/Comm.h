#pragma once

// The communication ports, as far as the program uses them: a probe that
// tells whether another program holds a port. Nothing here ever keeps a port
// open or changes its settings.
//
// Port names are COM1-COM3 and LPT1-LPT3 (letter case ignored). Each maps to
// a device: /dev/ttyS0-2 and /dev/lp0-2 unless the program maps it to another
// one (SetCommDevices).
//
// How a port is found held: see PortProbe.h. A device that the system's
// modem manager lists among a modem's ports is in use while that modem is
// connected, or while a program other than the manager holds it; a port may
// also follow a network manager's connection instead of a device
// ("nm:<connection id or UUID>"): it is in use while that connection is
// activated. See PortServices.h.

#include "platform/system/NetworkWatch.h"
#include "platform/system/PortProbe.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QObject;

constexpr int16_t IE_BADID = -1;      // no such port name
constexpr int16_t IE_OPEN = -2;       // held by another program
constexpr int16_t IE_HARDWARE = -10;  // no such device on this machine

// The comm port service: OpenComm and CloseComm go through it.
class ICommPorts {
 public:
  virtual ~ICommPorts() = default;
  // An identifier (0 or more) of a free port, or IE_OPEN when another program
  // holds it, IE_BADID for an unknown name, IE_HARDWARE when the device does
  // not exist.
  virtual int16_t Open(const QString& portName, uint16_t inQueue, uint16_t outQueue) = 0;
  // 0 when the identifier was open, -1 otherwise.
  virtual int16_t Close(int16_t id) = 0;
  static ICommPorts& Real();
};

// Ports for tests: each name is free unless set held.
class TFixedCommPorts final : public ICommPorts {
 public:
  void SetHeld(const QString& portName, bool held) { held_[portName.toUpper()] = held; }
  int16_t Open(const QString& portName, uint16_t inQueue, uint16_t outQueue) override;
  int16_t Close(int16_t id) override;
  int OpenCount() const { return opens_; }

 private:
  QHash<QString, bool> held_;
  uint8_t openIds_ = 0;
  int opens_ = 0;
};

// The port's identifier while probed: COM1-COM3 are 0-2, LPT1-LPT3 128-130;
// -1 for any other name.
int16_t CommPortIndex(const QString& portName);

// Maps port names to devices (names not given keep their defaults); the
// probe's open step can be turned off. Called by the program at start-up.
// The system's port services (PortServices.h) start afresh for the new
// settings, at StartCommServices or else at the first look that needs them.
struct TCommSettings {
  QHash<QString, QString> Devices;  // "COM2" -> "/dev/ttyUSB0"
  bool OpenStep = true;
  QStringList LockDirs = TPortProbeOptions{}.LockDirs;
};
void SetCommDevices(const TCommSettings& settings);
// Starts the port services the ports set need, on the system bus the
// environment names now, so that their first answers are in before the first
// look at a port. Joining the bus takes a while, so the program calls this
// once its window is on screen.
void StartCommServices();
// The settings in force (names upper case, only the valid ones).
TCommSettings CommSettings();

// The device a port name stands for ("" for an unknown name; "nm:..." for a
// port that follows a network connection).
QString CommDevicePath(const QString& portName);
// The id or UUID of the network connection a port follows; none for a port
// on a device.
std::optional<QString> CommNetworkConnection(const QString& portName);
// Whether the network manager knows that connection, and a call whenever the
// answer may have changed (while context lives).
TConnectionKnown CommConnectionKnown(const QString& idOrUuid);
void WhenCommServicesChange(QObject* context, std::function<void()> callback);

// The platform's functions.
int16_t OpenComm(const QString& portName, uint16_t inQueue, uint16_t outQueue);
int16_t CloseComm(int16_t id);
