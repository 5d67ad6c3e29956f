/*
 * Tests loading and saving the preferences, which live in shared variables and in three sections
 * of kelpdock.ini. Some tests compare the saved file byte for byte; others put odd values into the
 * file, load them and check both the variables and what a save writes back. The rest cover the
 * words for font styles, when the file is read again, and a save that fails. Tests set variables
 * before a load on purpose, to show which ones it leaves alone.
 */
#include "app/Prefs.h"

#include "IniTestSupport.h"
#include "app/SharedState.h"
#include "platform/base/PlatformError.h"
#include "platform/forms/Font.h"
#include "support/TestRegistry.h"

#include <QTest>

using initest::Get;
using initest::Put;

class PrefsTest : public QObject {
  Q_OBJECT

  initest::ProgramDirFixture fx_;

 private Q_SLOTS:
  void init() { fx_.Start(); }
  void cleanup() { fx_.Stop(); }

  void anEmptyFileGivesTheDefaultsAndSavesInOrder() {
    // Placement 3 is no custom position, so the load must leave this 7 alone.
    WindowPlacementX = 7;
    LoadPreferences();
    // A load alone must not create the file.
    QVERIFY(!QFile::exists(fx_.path));
    QCOMPARE(ToolBarCaption.str(), QStringLiteral("Kelpdock v1.2"));
    QCOMPARE(WindowPlacement, int16_t(3));
    QCOMPARE(WindowPlacementX, 7);
    QCOMPARE(ToolBarBarColor, -16);
    QCOMPARE(OldToolBarBarColor, -16);
    QCOMPARE(MaxIconsShown, int16_t(8));
    QCOMPARE(TotalNumber, int16_t(0));
    QCOMPARE(DefaultIconLibFileName.str(), ProgramDir + QStringLiteral("/kdicolib.dll"));
    QCOMPARE(TimerBarAlertLevel, 20);
    QCOMPARE(TimerDisplayMode, int16_t(1));
    QCOMPARE(TimerBarAlwaysOnTop, int16_t(1));
    QCOMPARE(AppCommPortSettings.str(), QStringLiteral("COM2"));
    QCOMPARE(TimerFont->Name, QStringLiteral("Arial"));
    QCOMPARE(TimerFont->Size, 9);
    QCOMPARE(TimerFont->Color, 0);
    QCOMPARE(*OldTimerFont, *TimerFont);
    QCOMPARE(TimerLagTime, int16_t(5));

    SavePreferences();
    // The position keys are absent because the placement is not a custom one. Keys and sections
    // have a fixed order in a new file, with a blank line between sections.
    const QByteArray expected =
        "[Settings]\nWindowPlacement=3\nWindowViewSettings=0\nToolBarBarColor=-16\nOldToolBarBarColor=-16\n"
        "MaxIconsShown=8\nAlwaysShowMaxIcons=0\nDefaultIconLibFileName=" +
        ProgramDir.str().toUtf8() +
        "/kdicolib.dll\nDefaultIconIndex=0\nToolBarCaption=Kelpdock v1.2\n"
        "\n[AppsInfo]\nTotalNumber=0\n"
        "\n[Timer Bar Settings]\nTimerBarAlertLevel=20\nTimerBarPlacement=0\nTimerBarCounterResetMode=0\n"
        "TimerDisplayMode=1\nUseTimerBar=0\nTimerBarAlwaysOnTop=1\nAppCommPortSettings=COM2\n"
        "TimerFontColor=0\nTimerFontSize=9\nTimerFontName=Arial\nTimerFontStyle=\n"
        "OldTimerFontColor=0\nOldTimerFontSize=9\nOldTimerFontName=Arial\nOldTimerFontStyle=\n"
        "TimerLagTime=5\n";
    QCOMPARE(Get(fx_.path), expected);
  }

  void everyPreferenceSurvivesASaveAndALoad() {
    // The leading blank is part of the caption and must survive.
    ToolBarCaption = " My bar";
    // 5 is the custom position, the one placement for which X and Y are stored and read.
    WindowPlacement = 5;
    WindowPlacementX = -20;
    WindowPlacementY = 300;
    WindowViewSettings = 2;
    ToolBarBarColor = 0x00FF00;
    OldToolBarBarColor = -5;
    MaxIconsShown = 12;
    AlwaysShowMaxIcons = true;
    DefaultIconLibFileName = "/usr/share/icons/lib.dll";
    DefaultIconIndex = 3;
    TimerBarAlertLevel = 15;
    TimerBarPlacement = 4;
    TimerBarCounterResetMode = 1;
    TimerDisplayMode = 0;
    UseTimerBar = 1;
    TimerBarAlwaysOnTop = 0;
    AppCommPortSettings = "LPT3";
    *TimerFont = TFont{QStringLiteral("Times New Roman"), 14, 255, true, false, true, false};
    *OldTimerFont = TFont{QStringLiteral("Courier"), 8, -9, false, true, false, true};
    TimerLagTime = 360;
    // The one value here that equals its default; the others differ from theirs, so a preference
    // that is not saved or not loaded shows up.
    TotalNumber = 0;
    SavePreferences();
    // Copies of the fonts themselves, since the shared state they belong to is set up anew below.
    const TFont timerFont = *TimerFont, oldTimerFont = *OldTimerFont;

    // A new run, reading the same file.
    const QString path = fx_.path;
    InitSharedState();
    // A new TIniFile starts without anything the first one held, so the values checked have to
    // come from the disk.
    IniFile = new TIniFile(path);
    LoadPreferences();
    QCOMPARE(ToolBarCaption.str(), QStringLiteral(" My bar"));
    QCOMPARE(WindowPlacement, int16_t(5));
    QCOMPARE(WindowPlacementX, -20);
    QCOMPARE(WindowPlacementY, 300);
    QCOMPARE(WindowViewSettings, int16_t(2));
    QCOMPARE(ToolBarBarColor, 0x00FF00);
    QCOMPARE(OldToolBarBarColor, -5);
    QCOMPARE(MaxIconsShown, int16_t(12));
    QCOMPARE(AlwaysShowMaxIcons, true);
    QCOMPARE(DefaultIconLibFileName.str(), QStringLiteral("/usr/share/icons/lib.dll"));
    QCOMPARE(DefaultIconIndex, int16_t(3));
    QCOMPARE(TimerBarAlertLevel, 15);
    QCOMPARE(TimerBarPlacement, int16_t(4));
    QCOMPARE(TimerBarCounterResetMode, int16_t(1));
    QCOMPARE(TimerDisplayMode, int16_t(0));
    QCOMPARE(UseTimerBar, int16_t(1));
    QCOMPARE(TimerBarAlwaysOnTop, int16_t(0));
    QCOMPARE(AppCommPortSettings.str(), QStringLiteral("LPT3"));
    QCOMPARE(*TimerFont, timerFont);
    QCOMPARE(*OldTimerFont, oldTimerFont);
    QCOMPARE(TimerLagTime, int16_t(360));
    // The custom position is written right after the placement.
    QVERIFY(
        Get(path).startsWith("[Settings]\nWindowPlacement=5\nWindowPlacementX=-20\nWindowPlacementY=300\n"));
    delete IniFile;
    // Cleared because cleanup runs InitSharedState next, which must not find a pointer to a
    // deleted object.
    IniFile = nullptr;
  }

  void storedValuesAreTakenAsTheProgramTakesThem() {
    Put(fx_.path,
        "[Settings]\r\nWindowPlacement=4\r\nWindowPlacementX=100\r\nToolBarBarColor=0x00FF0000\r\n"
        "MaxIconsShown=eight\r\nAlwaysShowMaxIcons=7\r\nDefaultIconIndex=65537\r\nWindowViewSettings=-"
        "65535\r\n"
        "[AppsInfo]\r\nTotalNumber=250\r\n"
        "[Timer Bar Settings]\r\nAppCommPortSettings=COM1234\r\nTimerFontStyle=fsItalic fsStrikeOut "
        "fsbold\r\n"
        "OldTimerFontStyle= fsUnderline\r\nLastMSec=12345\r\nTimerBarPlacementX=9\r\n");
    // The file says 100, but its placement is 4, so this value must stay.
    WindowPlacementX = 7;
    ToolBarBarColor = 42;
    LoadPreferences();
    QCOMPARE(WindowPlacement, int16_t(4));
    QCOMPARE(WindowPlacementX, 7);             // only read for a custom position
    QCOMPARE(ToolBarBarColor, 0xFF0000);       // hexadecimal: blue
    QCOMPARE(OldToolBarBarColor, 0xFF0000);    // missing: the colour just read
    QCOMPARE(MaxIconsShown, int16_t(8));       // not a number
    QCOMPARE(AlwaysShowMaxIcons, true);        // any non-zero number
    // 65537 is 65536 + 1, which leaves 1.
    QCOMPARE(DefaultIconIndex, int16_t(1));    // low 16 bits
    // -65535 is -65536 + 1, which leaves 1 as well.
    QCOMPARE(WindowViewSettings, int16_t(1));  // low 16 bits
    QCOMPARE(TotalNumber, int16_t(100));       // at most 100 entries
    // The port name is cut to six characters.
    QCOMPARE(AppCommPortSettings.str(), QStringLiteral("COM123"));
    // Style words must match in case, so "fsbold" does not set Bold.
    QVERIFY(TimerFont->Italic && TimerFont->StrikeOut && !TimerFont->Bold && !TimerFont->Underline);
    QVERIFY(OldTimerFont->Underline && !OldTimerFont->Italic);

    SavePreferences();
    const QByteArray file = Get(fx_.path);
    // Written back in decimal and in place; the CR LF style stays; keys of others stay.
    QVERIFY(file.startsWith(
        "[Settings]\r\nWindowPlacement=4\r\nWindowPlacementX=100\r\nToolBarBarColor=16711680\r\n"
        "MaxIconsShown=8\r\nAlwaysShowMaxIcons=1\r\nDefaultIconIndex=1\r\n"
        "WindowViewSettings=1\r\n"));
    // The capped count replaces the 250 in the file.
    QVERIFY(file.contains("[AppsInfo]\r\nTotalNumber=100\r\n"));
    // The blank after "=" belongs to the first word: each style word except fsBold is written with
    // one in front.
    QVERIFY(file.contains("TimerFontStyle= fsItalic fsStrikeOut\r\n"));
    // Keys that the save does not write stay where they are, with their values.
    QVERIFY(file.contains("LastMSec=12345\r\nTimerBarPlacementX=9\r\n"));
    QVERIFY(!file.contains("\n\n") && !file.contains("\r\r"));
  }

  // Used in both directions: the font must give exactly these words, and the words must give the
  // same font again. Without fsBold the text starts with a blank, as in " fsItalic".
  void styleWords_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::addColumn<QString>("words");
    QTest::newRow("none") << false << false << false << false << "";
    QTest::newRow("bold and underline") << true << false << true << false << "fsBold fsUnderline";
    QTest::newRow("italic alone") << false << true << false << false << " fsItalic";
    QTest::newRow("all") << true << true << true << true << "fsBold fsItalic fsUnderline fsStrikeOut";
  }
  void styleWords() {
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    QFETCH(QString, words);
    TFont font;
    font.Bold = bold;
    font.Italic = italic;
    font.Underline = underline;
    font.StrikeOut = strikeOut;
    QCOMPARE(StyleWords(font), words);
    TFont read;
    AddStyleWords(read, words);
    QCOMPARE(read, font);
  }

  // A style word is found anywhere in the text, even inside another word, but only in its exact
  // case. Reading never clears a style, so Bold stays set although the text does not mention it.
  void readingStylesAddsToThoseSet() {
    TFont font;
    font.Bold = true;
    AddStyleWords(font, QStringLiteral("xfsItalicx FSUNDERLINE"));
    QVERIFY(font.Bold && font.Italic && !font.Underline && !font.StrikeOut);
  }

  void aLoadReadsTheFileOnlyWhenItChanged() {
    // Neither our own save nor the loads after it read the file again.
    SavePreferences();
    LoadPreferences();
    LoadPreferences();
    // IniFile was opened before there was a file, and after its own save it already knows the
    // contents.
    QCOMPARE(IniFile->LoadCount(), uint64_t(0));
    // A hand edit is seen by the next load.
    QByteArray file = Get(fx_.path);
    file.replace("MaxIconsShown=8", "MaxIconsShown=20");
    // Written past IniFile, straight to the disk, as an editor would do it.
    Put(fx_.path, file);
    LoadPreferences();
    QCOMPARE(MaxIconsShown, int16_t(20));
  }

  void aSaveIsOneReplacementAndAFailedOneChangesNothing() {
    SavePreferences();
    QCOMPARE(IniFile->ReplaceCount(), uint64_t(1));
    const QByteArray before = Get(fx_.path);
    ToolBarCaption = QString(200, u'c');
    MaxIconsShown = 30;
    bool failed = false;
    try {
      // Leaves 20 bytes more than the old file needs, so the write gets far before the longer
      // caption makes it fail.
      initest::FileSizeLimit limit(before.size() + 20);
      SavePreferences();
    } catch (const EPlatformError& e) {
      failed = e.Message() == QStringLiteral("Unable to write to ") + fx_.path;
    }
    QVERIFY(failed);
    QCOMPARE(Get(fx_.path), before);
    // A failed save does not count as a replacement.
    QCOMPARE(IniFile->ReplaceCount(), uint64_t(1));
    // The limit has ended with the try block. The new values are still in memory, and the failed
    // attempt must not make IniFile take them as already saved.
    SavePreferences();
    QCOMPARE(IniFile->ReplaceCount(), uint64_t(2));
    QVERIFY(Get(fx_.path).contains("MaxIconsShown=30\n"));
  }
};

KD_TEST(PrefsTest)
#include "PrefsTest.moc"
