#include "app/SharedState.h"
#include "platform/files/IconsBytes.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// 200 kB in which every byte tells its own offset apart from its neighbours'.
QByteArray Pattern(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) {
    bytes[i] = char((i * 131 + i / 251) & 0xFF);
  }
  return bytes;
}

constexpr qsizetype kFileSize = 200 * 1024;

}  // namespace

// The file reader of the icon readers: small reads come from a window of the
// file it holds, large ones straight from the file; either way every read gives
// the file's bytes at its offset, or fails when they are not all there.
class IconsBytesTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString path_;
  QByteArray bytes_;

 private Q_SLOTS:
  void initTestCase() {
    InitSharedState();
    path_ = dir_.filePath(QStringLiteral("lib.dll"));
    bytes_ = Pattern(kFileSize);
    QFile file(path_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes_), kFileSize);
  }

  // One source serves every read of the sequence, in the order given, so the
  // window is moved back and forth between them.
  void readsGiveTheBytesAtTheirOffset_data() {
    QTest::addColumn<QList<QPoint>>("reads");  // x = offset, y = length
    QTest::newRow("headers then far back and forth")
        << QList<QPoint>{{0, 2}, {0, 64}, {128, 24}, {150000, 16}, {140000, 100}, {130, 40}};
    QTest::newRow("across the end of the window") << QList<QPoint>{{10, 4}, {65540, 8}, {65530, 20}};
    QTest::newRow("larger than the window") << QList<QPoint>{{5, 10}, {1000, 70000}, {20, 10}};
    QTest::newRow("to the very end") << QList<QPoint>{{int(kFileSize) - 1, 1}, {int(kFileSize) - 300, 300}};
    QTest::newRow("nothing at the end") << QList<QPoint>{{int(kFileSize), 0}};
  }
  void readsGiveTheBytesAtTheirOffset() {
    QFETCH(QList<QPoint>, reads);
    const TFileByteSource source(path_);
    QVERIFY(source.IsOpen());
    QCOMPARE(source.Size(), uint64_t(kFileSize));
    for (const QPoint& read : reads) {
      QByteArray out(read.y(), '\0');
      QVERIFY2(source.ReadAt(uint64_t(read.x()), out.data(), size_t(read.y())),
               qPrintable(QStringLiteral("%1+%2").arg(read.x()).arg(read.y())));
      QCOMPARE(out, bytes_.mid(read.x(), read.y()));
    }
  }

  void readsOutsideTheFileFail() {
    const TFileByteSource source(path_);
    char out[16];
    QVERIFY(!source.ReadAt(uint64_t(kFileSize) - 1, out, 2));
    QVERIFY(!source.ReadAt(uint64_t(kFileSize) + 1, out, 0));
    QVERIFY(!source.ReadAt(UINT64_MAX - 4, out, 8));
  }

  void aFileThatShrinksUnderTheReaderFailsBeyondItsNewEnd() {
    const QString path = dir_.filePath(QStringLiteral("shrinking.dll"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes_);
    file.close();
    const TFileByteSource source(path);
    QVERIFY(::truncate(QFile::encodeName(path).constData(), 1000) == 0);
    QByteArray out(8, '\0');
    QVERIFY(source.ReadAt(992, out.data(), 8));
    QCOMPARE(out, bytes_.mid(992, 8));
    QVERIFY(!source.ReadAt(996, out.data(), 8));
    QVERIFY(!source.ReadAt(100000, out.data(), 8));
    QByteArray big(70000, '\0');
    QVERIFY(!source.ReadAt(0, big.data(), size_t(big.size())));
  }
};

KD_TEST(IconsBytesTest)
#include "IconsBytesTest.moc"
