#pragma once

// Small icon files built byte by byte: icon images (DIB or PNG), .ico files,
// and PE and NE images whose resources hold icon groups.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstdint>

namespace fixture {

inline void Put16(QByteArray& b, qsizetype at, uint16_t v) { qToLittleEndian(v, b.data() + at); }
inline void Put32(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian(v, b.data() + at); }
inline void Add16(QByteArray& b, uint16_t v) {
  b.resize(b.size() + 2);
  Put16(b, b.size() - 2, v);
}
inline void Add32(QByteArray& b, uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}
inline void Pad(QByteArray& b, qsizetype align) {
  while (b.size() % align != 0) b.append('\0');
}

// One image of an icon, with what its directory entry says about it.
struct TImg {
  QByteArray bytes;
  int width = 0;
  int height = 0;
  int bpp = 0;
};

// The sixteen colours of the classic palette, used for 4- and 8-bit images.
inline QList<QRgb> ClassicPalette() {
  return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
          0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
}

// A DIB icon image of `image` at `bpp` bits: colours (opaque ones must be in
// the palette below 8 bits) and an AND mask set where alpha is below 128. With
// `alphaInMask` a 32-bit image leaves its alpha channel zero, as old tools did.
inline TImg Dib(const QImage& source, int bpp, bool alphaInMask = false) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();
  QList<QRgb> palette;
  if (bpp <= 8) {
    palette = bpp == 1 ? QList<QRgb>{0x000000, 0xFFFFFF} : ClassicPalette();
    while (palette.size() < (1 << bpp)) palette.append(0);
  }
  QByteArray b(40, '\0');
  Put32(b, 0, 40);
  Put32(b, 4, uint32_t(w));
  Put32(b, 8, uint32_t(2 * h));
  Put16(b, 12, 1);
  Put16(b, 14, uint16_t(bpp));
  for (QRgb c : palette) {
    b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
  }
  const int xorStride = (w * bpp + 31) / 32 * 4;
  const int andStride = (w + 31) / 32 * 4;
  QByteArray xorBits(xorStride * h, '\0'), andBits(andStride * h, '\0');
  for (int y = 0; y < h; ++y) {
    const int row = h - 1 - y;
    for (int x = 0; x < w; ++x) {
      const QRgb c = image.pixel(x, y);
      char* p = xorBits.data() + row * xorStride;
      if (qAlpha(c) < 128)
        andBits[row * andStride + x / 8] = char(andBits[row * andStride + x / 8] | (0x80 >> (x % 8)));
      const QRgb opaque = qAlpha(c) < 128 ? 0 : (c & 0xFFFFFF);
      int index = 0;
      if (bpp <= 8) index = qMax(0, int(palette.indexOf(opaque)));
      switch (bpp) {
        case 1:
          p[x / 8] = char(p[x / 8] | (index << (7 - x % 8)));
          break;
        case 4:
          p[x / 2] = char(p[x / 2] | (index << (x % 2 == 0 ? 4 : 0)));
          break;
        case 8:
          p[x] = char(index);
          break;
        case 16: {
          const uint16_t v = uint16_t(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
          p[2 * x] = char(v & 0xFF);
          p[2 * x + 1] = char(v >> 8);
          break;
        }
        case 24:
          p[3 * x] = char(qBlue(c));
          p[3 * x + 1] = char(qGreen(c));
          p[3 * x + 2] = char(qRed(c));
          break;
        case 32:
          p[4 * x] = char(qBlue(c));
          p[4 * x + 1] = char(qGreen(c));
          p[4 * x + 2] = char(qRed(c));
          p[4 * x + 3] = alphaInMask ? '\0' : char(qAlpha(c));
          break;
        default:
          break;
      }
    }
  }
  b.append(xorBits).append(andBits);
  return {b, w, h, bpp};
}

inline TImg Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
  return {bytes, image.width(), image.height(), 32};
}

// A square of one colour; with `holes`, its right half is transparent.
inline QImage Solid(int side, QRgb color, bool holes = false) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(QColor::fromRgb(color));
  if (holes) {
    for (int y = 0; y < side; ++y)
      for (int x = side / 2; x < side; ++x) image.setPixel(x, y, 0);
  }
  return image;
}

// An icon directory's header: reserved, type 1 (icon), the number of images.
inline void AddDirectoryHeader(QByteArray& b, qsizetype count) {
  Add16(b, 0);
  Add16(b, 1);
  Add16(b, uint16_t(count));
}

// What a directory entry says about its image, up to the image's size; an
// icon file follows it with the image's offset, a group resource with its id.
inline void AddDirectoryEntry(QByteArray& b, const TImg& i) {
  b.append(char(i.width & 0xFF))
      .append(char(i.height & 0xFF))
      .append(char(i.bpp < 8 ? 1 << i.bpp : 0))
      .append('\0');
  Add16(b, 1);
  Add16(b, uint16_t(i.bpp));
  Add32(b, uint32_t(i.bytes.size()));
}

inline QByteArray Ico(const QList<TImg>& images) {
  QByteArray b;
  AddDirectoryHeader(b, images.size());
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (const TImg& i : images) {
    AddDirectoryEntry(b, i);
    Add32(b, offset);
    offset += uint32_t(i.bytes.size());
  }
  for (const TImg& i : images) b.append(i.bytes);
  return b;
}

// One icon group: a name (empty for a numbered group) or an id, and its images.
struct TGroup {
  QString name;
  uint16_t id = 0;
  QList<TImg> images;
};

// The icon group resource's bytes; image ids are numbered from `firstId`.
inline QByteArray GroupDirectory(const QList<TImg>& images, uint16_t firstId) {
  QByteArray b;
  AddDirectoryHeader(b, images.size());
  for (int k = 0; k < images.size(); ++k) {
    AddDirectoryEntry(b, images[k]);
    Add16(b, uint16_t(firstId + k));
  }
  return b;
}

// Where the PE builder put the structures a test may want to spoil.
struct TPeLayout {
  qsizetype rsrcStart = 0;       // file offset of the resource root directory
  qsizetype groupTypeDir = 0;    // file offset of the icon group type's directory
  qsizetype firstGroupLang = 0;  // file offset of the first group's language directory
  qsizetype firstImageData = 0;  // file offset of the first image's data entry
};

// A PE DLL with one .rsrc section holding the groups in the given order
// (named groups must come first, as in any resource directory).
inline QByteArray Pe(const QList<TGroup>& groups, bool plus = false, TPeLayout* layout = nullptr) {
  struct TRes {
    QString name;
    uint16_t id;
    QByteArray data;
  };
  QList<TRes> icons, groupRes;
  uint16_t nextId = 1;
  for (const TGroup& g : groups) {
    groupRes.append({g.name, g.id, GroupDirectory(g.images, nextId)});
    for (const TImg& i : g.images) icons.append({QString(), nextId++, i.bytes});
  }
  const uint32_t rsrcRva = 0x1000, rsrcFile = 0x200;
  // Tree: root, two type directories, one language directory per resource,
  // then the data entries, the names and the data.
  const qsizetype root = 0, iconDir = 16 + 2 * 8, groupDir = iconDir + 16 + 8 * icons.size();
  const qsizetype langDirs = groupDir + 16 + 8 * groupRes.size();
  const qsizetype total = icons.size() + groupRes.size();
  const qsizetype dataEntries = langDirs + total * 24;
  qsizetype names = dataEntries + total * 16;
  QByteArray r(names, '\0');
  auto dirHeader = [&](qsizetype at, int named, int ids) {
    Put16(r, at + 12, uint16_t(named));
    Put16(r, at + 14, uint16_t(ids));
  };
  dirHeader(root, 0, 2);
  Put32(r, root + 16, 3);
  Put32(r, root + 20, 0x80000000u | uint32_t(iconDir));
  Put32(r, root + 24, 14);
  Put32(r, root + 28, 0x80000000u | uint32_t(groupDir));
  QList<const QList<TRes>*> kinds{&icons, &groupRes};
  QList<qsizetype> dirs{iconDir, groupDir};
  qsizetype n = 0;
  QByteArray nameBytes, blobs;
  QList<QPair<qsizetype, qsizetype>> fixups;  // data entry, blob offset
  for (int k = 0; k < 2; ++k) {
    const QList<TRes>& list = *kinds[k];
    int named = 0;
    for (const TRes& res : list) named += res.name.isEmpty() ? 0 : 1;
    dirHeader(dirs[k], named, int(list.size()) - named);
    for (int i = 0; i < list.size(); ++i, ++n) {
      const TRes& res = list[i];
      const qsizetype entry = dirs[k] + 16 + 8 * i;
      if (res.name.isEmpty()) {
        Put32(r, entry, res.id);
      } else {
        Put32(r, entry, 0x80000000u | uint32_t(names + nameBytes.size()));
        Add16(nameBytes, uint16_t(res.name.size()));
        for (QChar c : res.name) Add16(nameBytes, c.unicode());
      }
      const qsizetype lang = langDirs + 24 * n;
      Put32(r, entry + 4, 0x80000000u | uint32_t(lang));
      dirHeader(lang, 0, 1);
      Put32(r, lang + 16, 0x409);
      Put32(r, lang + 20, uint32_t(dataEntries + 16 * n));
      fixups.append({dataEntries + 16 * n, blobs.size()});
      Put32(r, dataEntries + 16 * n + 4, uint32_t(res.data.size()));
      blobs.append(res.data);
      Pad(blobs, 8);
    }
  }
  r.append(nameBytes);
  Pad(r, 8);
  const qsizetype blobStart = r.size();
  for (const auto& [entry, blob] : fixups) Put32(r, entry, rsrcRva + uint32_t(blobStart + blob));
  r.append(blobs);
  Pad(r, 0x200);

  QByteArray f(rsrcFile, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  Put32(f, 0x3C, 0x40);
  const qsizetype pe = 0x40;
  f.replace(pe, 4, QByteArray("PE\0\0", 4));
  const int optSize = plus ? 240 : 224;
  Put16(f, pe + 4, plus ? 0x8664 : 0x14C);
  Put16(f, pe + 6, 1);
  Put16(f, pe + 20, uint16_t(optSize));
  Put16(f, pe + 22, 0x2102);
  const qsizetype opt = pe + 24;
  Put16(f, opt, plus ? 0x20B : 0x10B);
  const qsizetype dirs0 = opt + (plus ? 112 : 96);
  Put32(f, dirs0 - 4, 16);
  Put32(f, dirs0 + 16, rsrcRva);
  Put32(f, dirs0 + 20, uint32_t(r.size()));
  const qsizetype sec = opt + optSize;
  f.replace(sec, 8, QByteArray(".rsrc\0\0\0", 8));
  Put32(f, sec + 8, uint32_t(r.size()));
  Put32(f, sec + 12, rsrcRva);
  Put32(f, sec + 16, uint32_t(r.size()));
  Put32(f, sec + 20, rsrcFile);
  if (layout != nullptr) {
    layout->rsrcStart = rsrcFile;
    layout->groupTypeDir = rsrcFile + groupDir;
    layout->firstGroupLang = rsrcFile + langDirs + 24 * icons.size();
    layout->firstImageData = rsrcFile + dataEntries;
  }
  return f + r;
}

// Where the NE builder put the structures a test may want to spoil.
struct TNeLayout {
  qsizetype resourceTable = 0;  // file offset of the resource table
  qsizetype groupType = 0;      // file offset of the icon group type record
};

// A 16-bit NE library whose resource table holds the groups in the given order.
inline QByteArray Ne(const QList<TGroup>& groups, TNeLayout* layout = nullptr) {
  const int shift = 4;
  QList<QPair<uint16_t, QByteArray>> icons, groupRes;  // id word (0x8000 | id, or name offset), data
  QList<QString> groupNames;
  uint16_t nextId = 1;
  for (const TGroup& g : groups) {
    groupRes.append({g.id, GroupDirectory(g.images, nextId)});
    groupNames.append(g.name);
    for (const TImg& i : g.images) icons.append({nextId++, i.bytes});
  }
  const qsizetype ne = 0x40, table = ne + 0x40;
  QByteArray t;
  Add16(t, shift);
  QList<QPair<qsizetype, QByteArray>> places;  // record offset in t, data
  auto addType = [&](uint16_t type, const QList<QPair<uint16_t, QByteArray>>& list, bool group) {
    Add16(t, type);
    Add16(t, uint16_t(list.size()));
    Add32(t, 0);
    for (int i = 0; i < list.size(); ++i) {
      places.append({t.size(), list[i].second});
      t.append(QByteArray(12, '\0'));
      Put16(t, t.size() - 6, group && !groupNames[i].isEmpty() ? 0 : uint16_t(0x8000 | list[i].first));
    }
  };
  addType(0x8003, icons, false);
  const qsizetype groupType = t.size();
  addType(0x800E, groupRes, true);
  Add16(t, 0);
  // Names of named groups follow the table as counted strings.
  for (int i = 0; i < groupRes.size(); ++i) {
    if (groupNames[i].isEmpty()) continue;
    Put16(t, groupType + 8 + 12 * i + 6, uint16_t(t.size()));
    t.append(char(groupNames[i].size())).append(groupNames[i].toLatin1());
  }
  const qsizetype residentNames = t.size();
  t.append('\0');

  QByteArray f(table, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  Put32(f, 0x3C, uint32_t(ne));
  f[ne] = 'N';
  f[ne + 1] = 'E';
  Put16(f, ne + 0x24, uint16_t(table - ne));
  Put16(f, ne + 0x26, uint16_t(table - ne + residentNames));
  f.append(t);
  for (const auto& [record, data] : places) {
    Pad(f, 1 << shift);
    Put16(f, table + record, uint16_t(f.size() >> shift));
    Put16(f, table + record + 2, uint16_t((data.size() + (1 << shift) - 1) >> shift));
    f.append(data);
  }
  Pad(f, 1 << shift);
  if (layout != nullptr) *layout = {table, table + groupType};
  return f;
}

inline bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace fixture
