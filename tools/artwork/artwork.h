#pragma once

#include "icofile.h"

#include <QImage>
#include <QList>
#include <QString>

// The artwork of the main window: the header logo and the window icon.

inline const QString logoFileName = QStringLiteral("TolvaneLogo128x62.png");
inline const QString windowIconFileName = QStringLiteral("windowIcon.ico");

// The desktop's icon of the program at one size (hicolor theme), the same
// drawing as the window icon at that size.
inline QString desktopIconFileName(int side)
{
    return QStringLiteral("ostrel-%1.png").arg(side);
}

QImage renderLogo();

// Largest first, the order in which the icon file lists them.
QList<IconImage> renderWindowIconImages();
