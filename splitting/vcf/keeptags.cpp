/*
 * Parses a list of INFO and FORMAT tags to keep and cuts headers and data lines down to them.
 * KeptTags::parse() turns the list into two sets of names, or a flag for a whole kind, and
 * keptHeader() asks it about each header line. TagRewriter::startLine() builds a line's fixed
 * columns and notes which FORMAT positions stay; writeSample() picks the same positions from a
 * sample's field, so it must follow the startLine() of its own line.
 */
#include "keeptags.h"

#include "headertags.h"
#include "tabscan.h"

#include <algorithm>
#include <cstring>

namespace {

enum class Kind { None, Info, Format };

bool isWord(const QByteArray &item, const char *word)
{
    return item.compare(word, Qt::CaseInsensitive) == 0;
}

Kind kindOf(const QByteArray &name)
{
    if (isWord(name, "INFO"))
        return Kind::Info;
    if (isWord(name, "FORMAT") || isWord(name, "FMT"))
        return Kind::Format;
    return Kind::None;
}

// The value of ID in a header line's <...> part, or an empty range.
void findId(const char *line, const char *end, const char *&id, const char *&idEnd)
{
    const char *open = static_cast<const char *>(std::memchr(line, '<', size_t(end - line)));
    // Without an ID both pointers stand at the end, which makes an empty name.
    id = idEnd = end;
    // p stands on the '<' or on a ',', so ID need not be the first attribute; the bound keeps the
    // three compared bytes inside the line.
    for (const char *p = open; p && p + 3 < end;) {
        if (std::memcmp(p + 1, "ID=", 3) == 0) {
            id = idEnd = p + 4;
            while (idEnd != end && *idEnd != ',' && *idEnd != '>')
                ++idEnd;
            return;
        }
        p = static_cast<const char *>(std::memchr(p + 1, ',', size_t(end - p - 1)));
    }
}

bool startsWith(const char *line, size_t size, const char *prefix)
{
    const size_t length = std::strlen(prefix);
    return size >= length && std::memcmp(line, prefix, length) == 0;
}

} // namespace

KeepTagsFault KeptTags::parse(const QByteArray &list, KeptTags &tags, QByteArray &offending)
{
    tags = KeptTags();
    tags.list = list;
    // Carries over from item to item, so a bare tag belongs to the kind named last: in
    // "INFO/DP,AF,FMT/GT", AF is an INFO tag.
    Kind kind = Kind::None;
    for (const QByteArray &item : list.split(',')) {
        // Set before the checks, so that each return inside the loop leaves the item at fault
        // here.
        offending = item;
        const qsizetype slash = item.indexOf('/');
        QByteArray tag;
        if (item.isEmpty())
            return KeepTagsFault::EmptyItem;
        if (slash >= 0) {
            kind = kindOf(item.left(slash));
            if (kind == Kind::None)
                return KeepTagsFault::UnknownKind;
            tag = item.mid(slash + 1);
            if (tag.isEmpty())
                return KeepTagsFault::EmptyItem;
        } else if (const Kind whole = kindOf(item); whole != Kind::None) {
            // A kind named alone keeps all its tags and also sets the kind for the bare tags after
            // it.
            kind = whole;
            (kind == Kind::Info ? tags.allInfo : tags.allFormat) = true;
            continue;
        } else if (kind == Kind::None) {
            return KeepTagsFault::BareTagFirst;
        } else {
            tag = item;
        }
        (kind == Kind::Info ? tags.info : tags.format).push_back(tag);
    }
    // Some FORMAT part must be kept: "INFO/DP" alone is refused, and as no single item is at
    // fault, the whole list is reported.
    if (!tags.allFormat && tags.format.empty()) {
        offending = list;
        return KeepTagsFault::NoFormatTag;
    }
    offending.clear();
    return KeepTagsFault::None;
}

// A header that defines no tag of a kind tells nothing of its tags: they
// are not checked.
QList<QByteArray> KeptTags::absentFrom(const HeaderTags &header) const
{
    QList<QByteArray> absent;
    const bool infoDefined = !header.infoNames().isEmpty();
    const bool formatDefined = !header.formatNames().isEmpty();
    for (const QByteArray &tag : info) {
        if (infoDefined && !header.info(tag))
            absent.append("INFO/" + tag);
    }
    for (const QByteArray &tag : format) {
        if (formatDefined && !header.format(tag))
            absent.append("FMT/" + tag);
    }
    return absent;
}

bool KeptTags::keepsFormatOf(const HeaderTags &header) const
{
    // Without any FORMAT definition in the header, the tags cannot be checked and count as
    // present.
    return allFormat || header.formatNames().isEmpty()
        || std::any_of(format.begin(), format.end(), [&](const QByteArray &tag) { return header.format(tag); });
}

bool KeptTags::names(const std::vector<QByteArray> &tags, const char *key, size_t size)
{
    return std::any_of(tags.begin(), tags.end(), [key, size](const QByteArray &tag) {
        return size_t(tag.size()) == size && std::memcmp(tag.constData(), key, size) == 0;
    });
}

bool KeptTags::keepsHeaderLine(const char *line, size_t size) const
{
    const bool infoLine = startsWith(line, size, "##INFO=<");
    // Other header lines, such as contigs and filters, are not touched by the list.
    if (!infoLine && !startsWith(line, size, "##FORMAT=<"))
        return true;
    const char *id;
    const char *idEnd;
    findId(line, line + size, id, idEnd);
    return infoLine ? keepsInfo(id, size_t(idEnd - id)) : keepsFormat(id, size_t(idEnd - id));
}

QByteArray keptHeader(const QByteArray &block, const KeptTags &tags)
{
    QByteArray kept;
    kept.reserve(block.size());
    for (qsizetype start = 0; start < block.size();) {
        qsizetype end = block.indexOf('\n', start);
        end = end < 0 ? block.size() : end + 1;
        // The LF is left out of the size for the check but copied with the line; a last line
        // without LF is taken as it is.
        const qsizetype size = end - start - (block.at(end - 1) == '\n' ? 1 : 0);
        if (tags.keepsHeaderLine(block.constData() + start, size_t(size)))
            kept.append(block.constData() + start, end - start);
        start = end;
    }
    return kept.isEmpty() ? QByteArray("\n") : kept;
}

void TagRewriter::startLine(const char *line, const char *formatEnd)
{
    // Goes back from the end of FORMAT, so that just FORMAT and INFO are crossed and not the
    // columns before them. The line must have both, as the byte before each is taken for its tab.
    const char *format = formatEnd;
    while (format != line && format[-1] != '\t')
        --format;
    const char *info = format - 1;
    while (info != line && info[-1] != '\t')
        --info;
    fixedSize = 0;
    // Takes the columns up to INFO with the tab that ends them.
    append(line, size_t(info - line));
    appendInfo(info, format - 1);
    append("\t", 1);
    appendFormat(format, formatEnd);
}

void TagRewriter::append(const char *data, size_t size)
{
    // At least doubles when it grows, so that many short appends seldom reallocate. data must not
    // point into fixed, which the resize may move.
    if (fixed.size() < fixedSize + size)
        fixed.resize(std::max(fixedSize + size, 2 * fixed.size()));
    std::memcpy(fixed.data() + fixedSize, data, size);
    fixedSize += size;
}

void TagRewriter::appendInfo(const char *info, const char *end)
{
    if (tags.keepsAllInfo()) {
        append(info, size_t(end - info));
        return;
    }
    const size_t start = fixedSize;
    // The end is tested after the body, so the last entry is handled before the loop stops.
    for (const char *entry = info;; ++entry) {
        const char *const entryEnd = findByte(entry, end, ';');
        const char *const keyEnd = findByte(entry, entryEnd, '=');
        if (tags.keepsInfo(entry, size_t(keyEnd - entry))) {
            if (fixedSize != start)
                append(";", 1);
            append(entry, size_t(entryEnd - entry));
        }
        entry = entryEnd;
        if (entry == end)
            break;
    }
    if (fixedSize == start)
        append(".", 1);
}

void TagRewriter::appendFormat(const char *format, const char *end)
{
    keptSubfields.clear();
    subfieldsToScan = 0;
    const size_t start = fixedSize;
    for (const char *key = format;; ++key) {
        const char *const keyEnd = findByte(key, end, ':');
        const bool kept = tags.keepsFormat(key, size_t(keyEnd - key));
        // Dropped keys get a flag too, since writeSample() uses the position in FORMAT as index.
        keptSubfields.push_back(kept);
        if (kept) {
            if (fixedSize != start)
                append(":", 1);
            append(key, size_t(keyEnd - key));
            // One past the last kept key, where writeSample() can stop. Keeping GT and DP of
            // "GT:AD:DP:GQ" gives flags 1, 0, 1, 0 and a scan of 3, and the sample "0/1:3,4:7:50"
            // becomes "0/1:7".
            subfieldsToScan = keptSubfields.size();
        }
        key = keyEnd;
        if (key == end)
            break;
    }
    keepsNoSubfield = subfieldsToScan == 0;
    if (keepsNoSubfield) {
        fixedSize = start;
        append(".", 1);
    }
}

// Writes no more bytes than the field has, or one for an empty field; out must have that room.
char *TagRewriter::writeSample(const char *field, const char *end, char *out) const
{
    if (tags.keepsAllFormat()) {
        std::memcpy(out, field, size_t(end - field));
        return out + (end - field);
    }
    char *const start = out;
    bool first = true;
    const char *subfield = field;
    for (size_t index = 0; index < subfieldsToScan; ++index) {
        const char *const subfieldEnd = findByte(subfield, end, ':');
        if (keptSubfields[index]) {
            // A flag and not a look at out, since a kept subfield may be empty and still needs the
            // ':' after it.
            if (!first)
                *out++ = ':';
            first = false;
            std::memcpy(out, subfield, size_t(subfieldEnd - subfield));
            out += subfieldEnd - subfield;
        }
        // A sample may leave out its trailing subfields, so the field can end before the scan
        // does.
        if (subfieldEnd == end)
            break;
        subfield = subfieldEnd + 1;
    }
    // Nothing was written when no kept subfield is present: with DP alone kept, "./." under
    // "GT:DP" becomes ".".
    if (out == start)
        *out++ = '.';
    return out;
}
