/*
 * Suggests names for one that was not found. Each candidate is first filtered by length and
 * repetition, then measured by editDistance(), and the ones within reach are collected in a map
 * sorted by distance, from which the first maxCount are taken.
 */
#include "nearestnames.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

int editDistance(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // d[i][j] holds the edits between the first i bytes of a and the first j of b.
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const int replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
            // Two swapped neighbours cost one edit, so AB to BA is 1 rather than 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

QList<QByteArray> nearestNames(const QList<QByteArray> &names, const QByteArray &wanted, int maxCount)
{
    // Seven bytes allow 2 edits; under three bytes allow none, leaving only differences of case.
    const int reach = int(std::min<qsizetype>(3, wanted.size() / 3));
    std::multimap<int, QByteArray> near;  // by distance; equal ones keep their order
    QSet<QByteArray> seen;
    for (const QByteArray &name : names) {
        // Lengths further apart than the reach need more edits than it allows.
        if (std::abs(name.size() - wanted.size()) > reach || seen.contains(name))
            continue;
        seen.insert(name);
        // A name typed in the wrong case is the likeliest meant.
        const int distance = name.compare(wanted, Qt::CaseInsensitive) == 0 ? 0 : editDistance(name, wanted);
        if (name != wanted && distance <= reach)
            near.emplace(distance, name);
    }
    QList<QByteArray> nearest;
    for (auto it = near.cbegin(); it != near.cend() && nearest.size() < maxCount; ++it)
        nearest.append(it->second);
    return nearest;
}
