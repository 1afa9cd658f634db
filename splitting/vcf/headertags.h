#ifndef HEADERTAGS_H
#define HEADERTAGS_H

// The INFO, FORMAT and FILTER names a header block defines, read once
// before any data line, for what the options name to be checked against.

#include <QByteArray>
#include <QList>

struct TagDefinition
{
    QByteArray id;
    QByteArray number;
    QByteArray type;
};

class HeaderTags
{
public:
    explicit HeaderTags(const QByteArray &block);

    // Null when the header does not define the tag.
    const TagDefinition *info(const QByteArray &id) const { return find(infoTags, id); }
    const TagDefinition *format(const QByteArray &id) const { return find(formatTags, id); }
    // PASS is always defined, as in bcftools.
    bool definesFilter(const QByteArray &name) const { return filterNames.contains(name); }

    // The names, prefix prepended ("INFO/DP"), for the nearest to a mistyped one.
    QList<QByteArray> infoNames(const QByteArray &prefix = QByteArray()) const { return names(infoTags, prefix); }
    QList<QByteArray> formatNames(const QByteArray &prefix = QByteArray()) const { return names(formatTags, prefix); }
    const QList<QByteArray> &filters() const { return filterNames; }

private:
    static const TagDefinition *find(const QList<TagDefinition> &tags, const QByteArray &id);
    static QList<QByteArray> names(const QList<TagDefinition> &tags, const QByteArray &prefix);

    QList<TagDefinition> infoTags;
    QList<TagDefinition> formatTags;
    QList<QByteArray> filterNames;
};

#endif // HEADERTAGS_H
