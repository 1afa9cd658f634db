/*
 * Builds the usage line and the --help text from optionTable, in table order, so the table's order
 * is the order the user reads. Both share withValue() for names and values; a help entry is then
 * padded and wrapped to a fixed column, while usage items are bracketed and joined into one line
 * of whatever length. Just the opening and closing paragraphs are fixed text, and each call builds
 * its result afresh.
 */
#include "helptext.h"

namespace {

// Laid out by hand, as wrapped() never sees it, so each line carries its own break. The options it
// names are literals and do not follow a change of the table.
const char description[] =
    "Splits a multi-sample VCF file (plain, gzip-compressed: BGZF or gzip, or\n"
    "BCF) into one VCF file per sample (or per group, -G). INFO (AC, AN, AF ...) is copied from the\n"
    "cohort as it stands, not recomputed for the sample, unless --update-info.\n"
    "\n"
    "The files go into a new directory beside FILE, named after it with\n"
    "\"_samples\" appended (then \"_samples2\" ... \"_samples10\" if taken);\n"
    "its path is printed on stdout as soon as it exists. FILE - reads\n"
    "standard input, and then needs -o DIR.\n"
    "\n"
    "Several FILEs (one per chromosome, say) are read one after the other, as\n"
    "bcftools concat joins them: each sample's file holds every FILE's lines in\n"
    "the order given, under the first FILE's header with the others' missing\n"
    "##contig, ##INFO, ##FORMAT, ##FILTER (and other) lines added. They must\n"
    "name the same samples in the same order and define each INFO and FORMAT\n"
    "tag with the same Number and Type, and they need -o DIR. Standard input\n"
    "may be one of them, once.\n"
    "\n";

// 129, 130 and 143 are 128 plus signal numbers 1, 2 and 15, as main() returns them, so text and
// code must change together.
const char exitStatus[] =
    "Long options take their value after = too: --index=csi.\n"
    "\n"
    "Exit status: 0 done (also when the files could not be indexed), 1 failed,\n"
    "2 usage error, 129/130/143 stopped by SIGHUP/SIGINT/SIGTERM (the files\n"
    "written so far are kept, each complete; the last line, \"Stopped: ...\",\n"
    "tells which data lines they hold and whether their indexes were kept).\n";

// Where an option's text starts, and where lines end.
constexpr int textColumn = 19;
constexpr int lineWidth = 79;

// The text's words in lines of at most lineWidth, each indented to the text
// column; the first line's indent is left to the caller.
QByteArray wrapped(const QByteArray &text)
{
    const QByteArray indent(textColumn, ' ');
    QByteArray lines;
    int column = textColumn;
    for (const QByteArray &word : text.split(' ')) {
        // A line's first word is placed whatever its length: one over 60 bytes (79 - 19) overruns
        // its line instead of leaving an empty one above. The + 1 counts the blank before the
        // word.
        if (column > textColumn && column + 1 + word.size() > lineWidth) {
            lines += '\n' + indent;
            column = textColumn;
        } else if (column > textColumn) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += int(word.size());
    }
    return lines + '\n';
}

// An optional value is joined to the name it goes with: -W[=tbi|csi].
QByteArray withValue(const char *name, const OptionEntry &entry)
{
    if (!*entry.value)
        return QByteArray(name);
    return QByteArray(name) + (hasOptionalValue(entry) ? "" : " ") + valueSyntax(entry);
}

// "  -o, --output DIR write ...", or the names alone on their line when they
// reach the text column.
QByteArray optionHelp(const OptionEntry &entry)
{
    QByteArray head = "  " + namesWithValue(entry);
    if (*entry.help == '\0')
        return head + '\n';
    // "  -o, --output DIR" is 18 bytes, so one blank brings it to 19; from 19 on, no blank would
    // part the names from the text.
    if (head.size() < textColumn)
        head = head.leftJustified(textColumn, ' ');
    else
        head += '\n' + QByteArray(textColumn, ' ');
    return head + wrapped(entry.help);
}

} // namespace

QByteArray valueSyntax(const OptionEntry &entry)
{
    return hasOptionalValue(entry) ? "[=" + QByteArray(entry.value) + ']' : QByteArray(entry.value);
}

QByteArray namesWithValue(const OptionEntry &entry)
{
    // The temporary from optionNames() lives until withValue() has copied its bytes.
    return withValue(optionNames(entry).constData(), entry);
}

QByteArray optionNames(const OptionEntry &entry)
{
    const QByteArray shortName(entry.shortName);
    const QByteArray longName(entry.longName);
    if (shortName.isEmpty() || longName.isEmpty())
        return shortName + longName;
    return shortName + ", " + longName;
}

QList<QByteArray> usageItems()
{
    QList<QByteArray> items;
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        const QByteArray name = withValue(*entry.shortName ? entry.shortName : entry.longName, entry);
        // The alternative must follow its partner in the table: its name goes in before the
        // closing bracket, turning "[--index tbi|csi]" into "[--index tbi|csi | --no-index]". With
        // no item yet, it gets brackets of its own.
        if (entry.usage == Usage::OrPrevious && !items.isEmpty())
            items.last().insert(items.last().size() - 1, " | " + name);
        else if (entry.usage != Usage::Hidden)
            items.append('[' + name + ']');
    }
    return items;
}

QByteArray usageLine()
{
    QByteArray line = "Usage: ostrel-split";
    for (const QByteArray &item : usageItems())
        line += ' ' + item;
    return line + " FILE...\n";
}

QByteArray helpText()
{
    QByteArray text = description;
    for (int i = 0; i < optionCount; ++i)
        text += optionHelp(optionTable[i]);
    return text + exitStatus;
}
