#include "platform/base/RegularFile.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

class RegularFileTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Whatever stands in a file's place, the open returns at once: a regular
  // file is read, anything else is refused with the reason.
  void onlyRegularFilesAreOpened() {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain");
    const QString fifo = dir.filePath("fifo");
    QFile out(plain);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("0123456789");
    out.close();
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(fifo, dir.filePath("to-fifo")));
    QVERIFY(QFile::link(plain, dir.filePath("to-plain")));

    const struct {
      QString path;
      int error;  // 0: opened
    } cases[] = {
        {plain, 0},
        {dir.filePath("to-plain"), 0},
        {fifo, EINVAL},
        {dir.filePath("to-fifo"), EINVAL},
        {"/dev/null", EINVAL},
        {dir.path(), EISDIR},
        {dir.filePath("missing"), ENOENT},
        {QString(), ENOENT},
    };
    for (const auto& c : cases) {
      errno = 0;
      struct stat st {};
      const int fd = OpenRegularFile(c.path, &st);
      QVERIFY2((fd >= 0) == (c.error == 0), qPrintable(c.path));
      if (fd >= 0) {
        QCOMPARE(st.st_size, off_t(10));
        ::close(fd);
      } else {
        QCOMPARE(errno, c.error);
      }
    }
    QCOMPARE(ReadRegularFile(plain, 4), std::optional<QByteArray>("0123"));
    QCOMPARE(ReadRegularFile(plain, 100), std::optional<QByteArray>("0123456789"));
    QVERIFY(!ReadRegularFile(fifo, 100));
    // A link is refused where the caller asks for no links.
    QVERIFY(!ReadRegularFile(dir.filePath("to-plain"), 100, O_NOFOLLOW));
  }
};

KD_TEST(RegularFileTest)
#include "RegularFileTest.moc"
