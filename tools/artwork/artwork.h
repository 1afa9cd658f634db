#pragma once

#include "icofile.h"

#include <QImage>
#include <QList>
#include <QString>

// The artwork of the main window: the header logo and the window icon.

inline const QString logoFileName = QStringLiteral("TolvaneLogo128x62.png");
inline const QString windowIconFileName = QStringLiteral("windowIcon.ico");

QImage renderLogo();

// Largest first, the order in which the icon file lists them.
QList<IconImage> renderWindowIconImages();
