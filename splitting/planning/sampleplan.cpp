/*
 * Reads the user's choice of samples from a list, a samples file or a groups file, and turns it
 * into a SamplePlan, the flat table of files and their columns. planSamples() is the entry: plain
 * lists go to planChosen(), samples files to planSets(), and groups files through groupSets(),
 * which regroups lines by file, and then planSets(). All three routes add files through addFile(),
 * which keeps the plan's parallel lists in step. A refusal leaves the offending name in subject.
 */
#include "sampleplan.h"

#include "vcfline.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr int maxStemBytes = 240;

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool isUnsafeInFileName(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || b < 0x20 || b == 0x7F;
}

} // namespace

// The cut comes last, so an added '_' counts towards the 240 bytes.
QByteArray safeFileStem(const QByteArray &sampleName)
{
    QByteArray stem = sampleName;
    for (char &c : stem) {
        if (isUnsafeInFileName(c))
            c = '_';
    }
    // A name that is empty or starts with '.' would make a hidden file.
    if (stem.isEmpty() || stem.startsWith('.'))
        stem.prepend('_');
    if (stem.size() > maxStemBytes) {
        // Back off over at most three continuation bytes: a UTF-8 character is
        // never longer, and other encodings must not lose the whole name.
        int cut = maxStemBytes;
        // stem.at(cut) is the first byte to be dropped. If it continues a character, that
        // character began earlier and must go as a whole: with a two-byte one at 239 and 240 the
        // cut moves to 239.
        while (cut > maxStemBytes - 3 && isUtf8Continuation(stem.at(cut)))
            --cut;
        stem.truncate(cut);
    }
    return stem;
}

QList<QByteArray> parseSampleList(const QByteArray &text, bool &exclude)
{
    exclude = text.startsWith('^');
    return text.mid(exclude ? 1 : 0).split(',');
}

SampleChoice sampleListChoice(const QByteArray &text)
{
    bool exclude = false;
    QList<QByteArray> names = parseSampleList(text, exclude);
    return sampleListChoice(std::move(names), exclude);
}

SampleChoice sampleListChoice(QList<QByteArray> names, bool exclude)
{
    if (exclude)
        return ExcludedSamples{std::move(names)};
    return ListedSamples{std::move(names)};
}

namespace {

// A list file's columns: split at tabs, or at runs of spaces in a line
// without a tab.
QList<QByteArray> listColumns(const QByteArray &line)
{
    // An empty column between two tabs counts and stands for the default. Splitting at single
    // spaces gives an empty column for each extra space in a run, so those are removed.
    const bool tabbed = line.contains('\t');
    QList<QByteArray> columns = line.split(tabbed ? '\t' : ' ');
    if (!tabbed)
        columns.removeAll(QByteArray());
    return columns;
}

SamplesFileFault readSampleSet(const QByteArray &line, SampleSet &set)
{
    // value() gives an empty column where the line is too short, so a missing column means the
    // same as an empty one.
    const QList<QByteArray> columns = listColumns(line);
    if (columns.size() > 3)
        return SamplesFileFault::ExtraColumns;
    set.samples = columns.value(0).split(',');
    if (set.samples.contains(QByteArray()))
        return SamplesFileFault::EmptySample;
    const QByteArray newNames = columns.value(1);
    if (!newNames.isEmpty() && newNames != "-") {
        set.newNames = newNames.split(',');
        if (set.newNames.contains("-"))
            return SamplesFileFault::DashAmongNames;
        if (set.newNames.contains(QByteArray()))
            return SamplesFileFault::EmptyNewName;
        // After this, newNames is either empty or as long as samples, which planSets() relies on
        // when it pairs them by index.
        if (set.newNames.size() != set.samples.size())
            return SamplesFileFault::NameCount;
    }
    const QByteArray fileName = columns.value(2);
    set.fileName = fileName == "-" ? QByteArray() : fileName;
    return SamplesFileFault::None;
}

} // namespace

bool parseSamplesFile(const QByteArray &text, QList<SampleSet> &sets, SamplesFileProblem &problem)
{
    QList<int> numbers;
    const QList<QByteArray> lines = listFileLines(text, &numbers);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith('#'))
            continue;
        SampleSet set;
        // problem is filled in for each line read, before its fault is known. On failure it
        // describes the bad line, and sets keeps those read before it.
        problem = {readSampleSet(lines.at(i), set), numbers.at(i), lines.at(i)};
        if (problem.fault != SamplesFileFault::None)
            return false;
        sets.append(set);
    }
    return true;
}

QList<GroupEntry> parseGroupsFile(const QByteArray &text)
{
    QList<GroupEntry> groups;
    for (const QByteArray &line : listFileLines(text)) {
        if (line.startsWith('#'))
            continue;
        const QList<QByteArray> columns = listColumns(line);
        GroupEntry entry;
        entry.sample = columns.value(0);
        const QByteArray newName = columns.value(1);
        entry.newName = newName == "-" ? QByteArray() : newName;
        // Nothing is refused here. Without a third column, split() gives one empty file name,
        // which groupSets() later turns down as EmptyGroupFileName.
        entry.files = columns.value(2).split(',');
        groups.append(entry);
    }
    return groups;
}

namespace {

// A file name given for a sample must not be any other sample's.
SampleRefusal checkFileStems(const SamplePlan &plan, const QSet<int> &given, QByteArray &subject)
{
    // Stems are compared as safeFileStem() made them, so given names a/b and a_b collide. Equal
    // stems are let through when none of them was given by the user.
    QHash<QByteArray, int> uses;
    for (const QByteArray &stem : plan.fileStems)
        ++uses[stem];
    for (int sample = 0; sample < plan.count(); ++sample) {
        if (given.contains(sample) && uses.value(plan.fileStems.at(sample)) > 1) {
            subject = plan.fileStems.at(sample);
            return SampleRefusal::NameUsedTwice;
        }
    }
    return SampleRefusal::None;
}

// columns must not be empty, as the highest is read straight from max_element. Files {4} and {2,7}
// give columns 4,2,7, highestColumn 4,7 and firstColumn 0,1,3, the last entry being the end of the
// last file.
void addFile(SamplePlan &plan, const std::vector<int> &columns, const QByteArray &stem, const QByteArray &columnNames)
{
    plan.columns.insert(plan.columns.end(), columns.cbegin(), columns.cend());
    plan.highestColumn.push_back(*std::max_element(columns.cbegin(), columns.cend()));
    plan.firstColumn.push_back(int(plan.columns.size()));
    plan.fileStems.append(safeFileStem(stem));
    plan.columnNames.append(columnNames);
}

using ColumnsOf = QHash<QByteArray, QList<int>>;

// Columns are visited from the left, so a name shared by several samples has its columns in
// ascending order.
ColumnsOf columnsByName(const QList<QByteArray> &sampleNames)
{
    ColumnsOf columnsOf;
    for (int column = 0; column < sampleNames.size(); ++column)
        columnsOf[sampleNames.at(column)].append(column);
    return columnsOf;
}

// A groups file's sets hold their samples in input order. A samples file's
// hold them as listed, and a set of one name that several samples share makes
// a file for each of them, as -s does.
enum class SetKind { Groups, SamplesFile };

// The sets' files; a name picks every sample of that name.
SampleRefusal planSets(const ColumnsOf &columnsOf, const QList<SampleSet> &sets, SetKind kind, SamplePlan &plan,
                       QByteArray &subject, QByteArray &file)
{
    QSet<int> given;
    for (const SampleSet &set : sets) {
        // The set must hold at least one sample, because first() is evaluated whenever no file
        // name is given.
        const QByteArray stem = !set.fileName.isEmpty() ? set.fileName : set.newNames.value(0, set.samples.first());
        file = stem;
        std::vector<std::pair<int, QByteArray>> members;  // column, its name in the file
        QSet<QByteArray> listed;
        QSet<QByteArray> columnNames;  // tools that read the file by sample name refuse a name twice
        for (qsizetype i = 0; i < set.samples.size(); ++i) {
            subject = set.samples.at(i);
            const auto columns = columnsOf.constFind(subject);
            if (columns == columnsOf.cend())
                return SampleRefusal::NotFound;
            if (listed.contains(subject))
                return SampleRefusal::SampleListedTwice;
            listed.insert(subject);
            // From here subject is the name the column gets, so a ColumnNameTwice refusal reports
            // the new name and not the sample's.
            subject = set.newNames.value(i, subject);
            if (columnNames.contains(subject))
                return SampleRefusal::ColumnNameTwice;
            columnNames.insert(subject);
            for (const int column : *columns)
                members.emplace_back(column, subject);
        }
        const bool named = !set.fileName.isEmpty() || !set.newNames.isEmpty();
        if (kind == SetKind::SamplesFile && set.samples.size() == 1) {
            for (const auto &[column, name] : members) {
                // plan.count() is the index of the file about to be added, so it must be taken
                // before addFile(). If a renamed sample stands in columns 2 and 5, both files get
                // the same stem and both are in given, so checkFileStems() refuses them.
                if (named)
                    given.insert(plan.count());
                addFile(plan, {column}, stem, name);
            }
            continue;
        }
        // Pairs sort by column first, and each name moves along with its column.
        if (kind == SetKind::Groups)
            std::sort(members.begin(), members.end());
        std::vector<int> columns;
        QByteArray names;
        for (const auto &[column, name] : members) {
            columns.push_back(column);
            names += (names.isEmpty() ? "" : "\t") + name;
        }
        if (named)
            given.insert(plan.count());
        addFile(plan, columns, stem, names);
    }
    // Both still hold the last set's values, which would otherwise look like the cause of a
    // NoneChosen refusal.
    subject.clear();
    file.clear();
    if (plan.columns.empty())
        return SampleRefusal::NoneChosen;
    return checkFileStems(plan, given, subject);
}

// The group files in the order the groups file first names them.
SampleRefusal groupSets(const ColumnsOf &columnsOf, const QList<GroupEntry> &groups, QList<SampleSet> &sets,
                        QByteArray &subject, QByteArray &file)
{
    // Holds indexes rather than pointers, since appending to sets may move its elements.
    QHash<QByteArray, qsizetype> setOf;  // file -> its set
    for (const GroupEntry &entry : groups) {
        subject = entry.sample;
        file.clear();
        if (!columnsOf.contains(entry.sample))
            return SampleRefusal::NotFound;
        for (const QByteArray &name : entry.files) {
            file = name;
            if (name.isEmpty())
                return SampleRefusal::EmptyGroupFileName;
            if (!setOf.contains(name)) {
                setOf.insert(name, sets.size());
                sets.append({{}, {}, name});
            }
            SampleSet &set = sets[setOf.value(name)];
            // The same sample under the same name is a plain repeat, and an empty new name equals
            // the sample's own. With S1 first listed unnamed, a second S1 without a name is
            // SampleListedTwice, while S1 renamed x is SampleRenamedTwice.
            if (const qsizetype listed = set.samples.indexOf(entry.sample); listed >= 0) {
                const QByteArray &earlier = set.newNames.at(listed);
                return earlier == entry.newName || (earlier == entry.sample && entry.newName.isEmpty())
                    ? SampleRefusal::SampleListedTwice
                    : SampleRefusal::SampleRenamedTwice;
            }
            set.samples.append(entry.sample);
            // The sample's own name is filled in where none was given, so newNames stays as long
            // as samples.
            set.newNames.append(entry.newName.isEmpty() ? entry.sample : entry.newName);
        }
    }
    return SampleRefusal::None;
}

// All samples (select false), or those of a list (-s): the listed ones, or
// with exclude all but those, each in a file of its own.
SampleRefusal planChosen(const QList<QByteArray> &sampleNames, bool select, const QList<QByteArray> &samples,
                         bool exclude, SamplePlan &plan, QByteArray &subject)
{
    // A set: cohorts and lists may both run to many thousands of names.
    const QSet<QByteArray> inInput(sampleNames.cbegin(), sampleNames.cend());
    // All names are checked before the first file is planned, so NotFound leaves the plan as it
    // was.
    for (const QByteArray &name : samples) {
        if (!inInput.contains(name)) {
            subject = name;
            return SampleRefusal::NotFound;
        }
    }
    const QSet<QByteArray> listed(samples.cbegin(), samples.cend());
    for (int column = 0; column < sampleNames.size(); ++column) {
        const QByteArray &name = sampleNames.at(column);
        // With exclude false this takes the listed names, with exclude true the others. Files
        // follow the input's order, not the list's, and samples sharing a name get one file each.
        if (!select || listed.contains(name) != exclude)
            addFile(plan, {column}, name, name);
    }
    return plan.columns.empty() ? SampleRefusal::NoneChosen : SampleRefusal::None;
}

} // namespace

// A chosen name picks every sample of that name.
SampleRefusal planSamples(const QList<QByteArray> &sampleNames, const SampleChoice &choice, SamplePlan &plan,
                          QByteArray &subject, QByteArray *file)
{
    if (std::holds_alternative<AllSamples>(choice))
        return planChosen(sampleNames, false, {}, false, plan, subject);
    if (const auto *listed = std::get_if<ListedSamples>(&choice))
        return planChosen(sampleNames, true, listed->names, false, plan, subject);
    if (const auto *excluded = std::get_if<ExcludedSamples>(&choice))
        return planChosen(sampleNames, true, excluded->names, true, plan, subject);
    // Only sets and groups need the lookup by name. The choices handled above return before this
    // and leave *file untouched.
    const ColumnsOf columnsOf = columnsByName(sampleNames);
    QByteArray setFile;
    SampleRefusal refusal = SampleRefusal::None;
    if (const auto *groups = std::get_if<SampleGroups>(&choice)) {
        QList<SampleSet> sets;
        refusal = groupSets(columnsOf, groups->entries, sets, subject, setFile);
        // planSets() clears subject and file on its way to success, so it must not run after a
        // refusal from groupSets(), whose names would be overwritten.
        if (refusal == SampleRefusal::None)
            refusal = planSets(columnsOf, sets, SetKind::Groups, plan, subject, setFile);
    } else {
        refusal = planSets(columnsOf, std::get<SampleSets>(choice).sets, SetKind::SamplesFile, plan, subject, setFile);
    }
    if (file)
        *file = setFile;
    return refusal;
}

int SamplePlan::sampleCount() const
{
    // A sample may be in several group files, so its column can appear more than once: 4,2,4
    // counts as 2. unique() drops only neighbouring repeats, hence the sort, done on a copy
    // because the order of columns is the files' own.
    std::vector<int> distinct = columns;
    std::sort(distinct.begin(), distinct.end());
    return int(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
}
