#ifndef URLTAKER_H
#define URLTAKER_H

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the URLs it is asked to open, as a file manager would (see
// QDesktopServices::setUrlHandler).
class UrlTaker : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> taken;

public slots:
    void take(const QUrl &url) { taken.append(url); }
};

#endif // URLTAKER_H
