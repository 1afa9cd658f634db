/*
 * Reads a VCF header once, on construction, into separate INFO and FORMAT lists, so an ID may have
 * a different Number in each. Only tags with a value per ALT allele, allele or genotype stay
 * listed. Lookups then scan a list by the key's bytes and change nothing.
 */
#include "allelenumbers.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace {

using Per = AlleleNumbers::Per;
using Tag = AlleleNumbers::Tag;

// The value of field in a header line's <...> part (quotes honoured), or
// an empty array.
QByteArray headerField(const QByteArray &line, const QByteArray &field)
{
    const qsizetype open = line.indexOf('<');
    bool quoted = false;
    for (qsizetype start = open + 1, p = start; open >= 0 && p <= line.size(); ++p) {
        // The line's end counts as a comma, so a last field without a closing '>' is still found.
        const char c = p < line.size() ? line.at(p) : ',';
        if (c == '"')
            quoted = !quoted;
        // A comma inside quotes splits nothing: Description="a, Number=A" stays one pair and
        // cannot pass for a Number field.
        if (quoted || (c != ',' && c != '>'))
            continue;
        const QByteArray pair = line.mid(start, p - start);
        if (pair.startsWith(field + '='))
            return pair.mid(field.size() + 1);
        start = p + 1;
    }
    return QByteArray();
}

Tag tagOf(const QByteArray &line)
{
    const QByteArray number = headerField(line, "Number");
    const QByteArray type = headerField(line, "Type");
    Tag tag;
    // A Flag has no values to subset, so its Number is ignored.
    if (type == "Flag")
        return tag;
    tag.per = number == "A" ? Per::Alt : number == "R" ? Per::Allele : number == "G" ? Per::Genotype : Per::Nothing;
    tag.text = type == "String" || type == "Character";
    return tag;
}

} // namespace

AlleleNumbers::AlleleNumbers(const QByteArray &headerBlock)
{
    for (const QByteArray &line : headerBlock.split('\n')) {
        const bool infoLine = line.startsWith("##INFO=<");
        if (!infoLine && !line.startsWith("##FORMAT=<"))
            continue;
        const QByteArray id = headerField(line, "ID");
        std::vector<Named> &tags = infoLine ? infoTags : formatTags;
        // As htslib, the first definition of an ID holds.
        const bool defined = std::any_of(tags.begin(), tags.end(), [&](const Named &tag) { return tag.name == id; });
        const Tag tag = tagOf(line);
        if (!defined && !id.isEmpty())
            tags.push_back({id, tag});
    }
    // Erased only after the loop: a first definition with Number=1 must still be listed to block a
    // later one of the same ID with Number=A.
    const auto perNothing = [](const Named &named) { return named.tag.per == Per::Nothing; };
    infoTags.erase(std::remove_if(infoTags.begin(), infoTags.end(), perNothing), infoTags.end());
    formatTags.erase(std::remove_if(formatTags.begin(), formatTags.end(), perNothing), formatTags.end());
}

AlleleNumbers::Tag AlleleNumbers::find(const std::vector<Named> &tags, const char *key, size_t size)
{
    for (const Named &named : tags) {
        if (size_t(named.name.size()) == size && std::memcmp(named.name.constData(), key, size) == 0)
            return named.tag;
    }
    // An unknown key looks the same as an erased one: Per::Nothing.
    return Tag();
}
