#include "artwork.h"
#include "icofile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include <cstdlib>

namespace {

const QString imagesDir = QStringLiteral(OSTREL_IMAGES_DIR);

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint16 le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The stored bytes of one image of an icon file, found through its directory entry.
QByteArray icoPayload(const QByteArray &ico, int index)
{
    const int entry = 6 + 16 * index;
    return ico.mid(int(le32(ico, entry + 12)), int(le32(ico, entry + 8)));
}

// Largest difference of any premultiplied channel; premultiplied so that the
// colour of nearly transparent pixels, which nobody sees, does not count.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(l[x]) - qRed(r[x])),
                                std::abs(qGreen(l[x]) - qGreen(r[x])),
                                std::abs(qBlue(l[x]) - qBlue(r[x])),
                                std::abs(qAlpha(l[x]) - qAlpha(r[x]))});
        }
    }
    return largest;
}

// Every alpha level and colour, with fully transparent pixels that still carry colour.
QImage patternImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int alpha = (x * 37 + y * 11) % 5 == 0 ? 0 : (x * 7 + y * 13) % 256;
            image.setPixel(x, y, qRgba(x * 5 % 256, y * 9 % 256, (x + y) * 3 % 256, alpha));
        }
    }
    return image;
}

} // namespace

class ArtworkTest : public QObject
{
    Q_OBJECT

private slots:
    void committedImagesMatchGenerator_data();
    void committedImagesMatchGenerator();
    void pngsArePlainRgba_data();
    void pngsArePlainRgba();
    void iconBitmapsRoundTrip_data();
    void iconBitmapsRoundTrip();
};

void ArtworkTest::committedImagesMatchGenerator_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<QImage>("drawn");

    const QList<IconImage> icons = renderWindowIconImages();
    QTest::newRow("logo") << logoFileName << 0 << 1 << renderLogo();
    for (int i = 0; i < icons.size(); ++i) {
        const QImage &icon = icons.at(i).image;
        QTest::addRow("icon %d", icon.width()) << windowIconFileName << i << 4 << icon;
        QTest::addRow("desktop icon %d", icon.width()) << desktopIconFileName(icon.width()) << 0 << 1 << icon;
    }
}

// Loads each committed image the way the application does, through Qt's
// readers, and compares it with what the generator draws now. A small
// tolerance allows for rounding in the rasteriser; a stale image differs by far more.
void ArtworkTest::committedImagesMatchGenerator()
{
    QFETCH(QString, fileName);
    QFETCH(int, index);
    QFETCH(int, expectedCount);
    QFETCH(QImage, drawn);

    QImageReader reader(imagesDir + '/' + fileName);
    QCOMPARE(reader.imageCount(), expectedCount);
    if (index > 0)
        QVERIFY(reader.jumpToImage(index));
    const QImage committed = reader.read();
    QVERIFY2(!committed.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(committed.size(), drawn.size());
    QVERIFY(committed.hasAlphaChannel());
    QVERIFY2(largestChannelDifference(committed, drawn) <= 2,
             "the committed image is out of date: run make-artwork app/images");
}

void ArtworkTest::pngsArePlainRgba_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QSize>("size");

    QTest::newRow("logo") << readFile(imagesDir + '/' + logoFileName) << QSize(128, 62);
    QTest::newRow("icon 256") << icoPayload(readFile(imagesDir + '/' + windowIconFileName), 0)
                              << QSize(256, 256);
}

void ArtworkTest::pngsArePlainRgba()
{
    QFETCH(QByteArray, png);
    QFETCH(QSize, size);

    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), quint32(size.width()));
    QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), quint32(size.height()));
    QCOMPARE(int(quint8(png.at(24))), 8); // bits per channel
    QCOMPARE(int(quint8(png.at(25))), 6); // colour type RGBA
    QCOMPARE(int(quint8(png.at(28))), 0); // not interlaced
}

void ArtworkTest::iconBitmapsRoundTrip_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    QTest::newRow("40, mask rows padded") << 40;
    QTest::newRow("48") << 48;
}

// Encodes a pattern as the only, bitmap-stored image of an icon, then checks the
// directory, the bitmap header, every pixel as Qt reads it back, and the AND mask
// that readers without alpha rely on.
void ArtworkTest::iconBitmapsRoundTrip()
{
    QFETCH(int, side);

    const QImage pattern = patternImage(side);
    const QByteArray ico = encodeIco({{pattern, IconImage::Storage::Bitmap}});
    QCOMPARE(le16(ico, 2), quint16(1)); // icon, not cursor
    QCOMPARE(le16(ico, 4), quint16(1));
    QCOMPARE(int(quint8(ico.at(6))), side);
    QCOMPARE(le16(ico, 6 + 6), quint16(32));
    QCOMPARE(int(le32(ico, 6 + 12)) + int(le32(ico, 6 + 8)), ico.size());

    const QByteArray bitmap = icoPayload(ico, 0);
    QCOMPARE(le32(bitmap, 0), quint32(40));       // BITMAPINFOHEADER
    QCOMPARE(le32(bitmap, 8), quint32(2 * side)); // colour rows and mask
    QCOMPARE(le16(bitmap, 14), quint16(32));
    QCOMPARE(le32(bitmap, 16), quint32(0)); // BI_RGB

    QBuffer buffer(const_cast<QByteArray *>(&ico));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    // Qt hands the pixels over premultiplied, so compare them that way.
    const QImage decoded = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = pattern.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(decoded.size(), pattern.size());

    const int maskRowBytes = (side + 31) / 32 * 4;
    const int maskStart = 40 + side * side * 4;
    QCOMPARE(bitmap.size(), maskStart + maskRowBytes * side);
    for (int y = 0; y < side; ++y) {
        const int maskRow = maskStart + (side - 1 - y) * maskRowBytes; // bottom-up
        for (int x = 0; x < side; ++x) {
            QCOMPARE(decoded.pixel(x, y), expected.pixel(x, y));
            const bool masked = quint8(bitmap.at(maskRow + x / 8)) & (0x80 >> (x % 8));
            QCOMPARE(masked, qAlpha(pattern.pixel(x, y)) == 0);
        }
    }
}

QTEST_GUILESS_MAIN(ArtworkTest)
#include "tst_artwork.moc"
