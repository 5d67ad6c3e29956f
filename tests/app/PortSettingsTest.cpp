/*
 * Tests how the [Ports] section of the ini file maps port names to devices, and what holds without
 * it. The port settings are shared by the whole process, so they are saved before each test and
 * put back after it.
 */
#include "IniTestSupport.h"
#include "app/Startup.h"
#include "platform/system/Comm.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace initest;

class PortSettingsTest : public QObject {
  Q_OBJECT

  ProgramDirFixture fx_;
  TCommSettings saved_;

 private Q_SLOTS:
  void init() {
    fx_.Start();
    saved_ = CommSettings();
  }
  void cleanup() {
    SetCommDevices(saved_);
    fx_.Stop();
  }

  // Names match without regard to case, and blanks around "=" do not count.
  void portsSectionMapsNamesToDevices() {
    Put(fx_.path,
        "[Ports]\ncom2=/dev/serial/by-id/usb-Modem_1234-if00\nLPT1 = /dev/usb/lp0\nCOM3=\nCOM9=/dev/ttyS9\n"
        "ProbeByOpening=0\n");
    LoadPortSettings();
    QCOMPARE(CommDevicePath("COM2"), QStringLiteral("/dev/serial/by-id/usb-Modem_1234-if00"));
    QCOMPARE(CommDevicePath("LPT1"), QStringLiteral("/dev/usb/lp0"));
    // An empty value keeps the default; unknown names are no ports.
    QCOMPARE(CommDevicePath("COM3"), QStringLiteral("/dev/ttyS2"));
    QCOMPARE(CommDevicePath("COM9"), QString());
    QCOMPARE(CommSettings().OpenStep, false);
    // Only COM2 and LPT1 are recorded: the empty COM3 and the unknown COM9 add nothing.
    QCOMPARE(CommSettings().Devices.size(), qsizetype(2));
  }

  void withoutTheSectionTheDefaultsHold() {
    Put(fx_.path, "[Settings]\nWindowPlacement=3\n");
    LoadPortSettings();
    QCOMPARE(CommDevicePath("COM1"), QStringLiteral("/dev/ttyS0"));
    // Default device numbers start at 0, so LPT3 is lp2 and COM1 is ttyS0.
    QCOMPARE(CommDevicePath("LPT3"), QStringLiteral("/dev/lp2"));
    QCOMPARE(CommSettings().OpenStep, true);
  }
};

KD_TEST(PortSettingsTest)
#include "PortSettingsTest.moc"
