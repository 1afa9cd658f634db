#ifndef NEARESTNAMES_H
#define NEARESTNAMES_H

#include <QByteArray>
#include <QList>

// Edits (insert, delete, replace, swap two neighbours) that turn a into b.
int editDistance(const QByteArray &a, const QByteArray &b);

// The names close enough to `wanted` to be what was meant, nearest first
// (ties in the order given), at most maxCount of them. Close enough: the
// same but for case (nearest of all, short names too), or a third of
// wanted's length in edits, at most three.
QList<QByteArray> nearestNames(const QList<QByteArray> &names, const QByteArray &wanted, int maxCount = 3);

#endif // NEARESTNAMES_H
