#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// One image of an icon file and how it is stored there.
struct IconImage
{
    enum class Storage { Png, Bitmap };

    QImage image;
    Storage storage = Storage::Bitmap;
};

// Encodes the images as a Windows .ico file, in the given order; empty on failure.
QByteArray encodeIco(const QList<IconImage> &images);

// Encodes an image as an 8-bit-per-channel RGBA PNG, not interlaced; empty on failure.
QByteArray encodeRgbaPng(const QImage &image);
