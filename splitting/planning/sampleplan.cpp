#include "sampleplan.h"

#include "vcfline.h"

#include <QHash>
#include <QSet>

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
        while (cut > maxStemBytes - 3 && isUtf8Continuation(stem.at(cut)))
            --cut;
        stem.truncate(cut);
    }
    return stem;
}

QList<ChosenSample> parseSampleList(const QByteArray &text, bool &exclude)
{
    exclude = text.startsWith('^');
    QList<ChosenSample> samples;
    for (const QByteArray &name : text.mid(exclude ? 1 : 0).split(','))
        samples.append({name, QByteArray()});
    return samples;
}

QList<ChosenSample> parseSamplesFile(const QByteArray &text)
{
    QList<ChosenSample> samples;
    for (const QByteArray &line : listFileLines(text)) {
        const qsizetype tab = line.indexOf('\t');
        samples.append(tab < 0 ? ChosenSample{line, QByteArray()} : ChosenSample{line.left(tab), line.mid(tab + 1)});
    }
    return samples;
}

QList<GroupEntry> parseGroupsFile(const QByteArray &text)
{
    QList<GroupEntry> groups;
    for (const QByteArray &line : listFileLines(text)) {
        if (line.startsWith('#'))
            continue;
        const bool tabbed = line.contains('\t');
        QList<QByteArray> columns = line.split(tabbed ? '\t' : ' ');
        if (!tabbed)
            columns.removeAll(QByteArray());
        GroupEntry entry;
        entry.sample = columns.value(0);
        const QByteArray newName = columns.value(1);
        entry.newName = newName == "-" ? QByteArray() : newName;
        entry.files = columns.value(2).split(',');
        groups.append(entry);
    }
    return groups;
}

namespace {

// A file name given for a sample must not be any other sample's.
SampleRefusal checkFileStems(const SamplePlan &plan, const QSet<int> &given, QByteArray &subject)
{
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

// The group files in the order the groups file first names them, each with
// its samples in input order; a name picks every sample of that name.
SampleRefusal planGroups(const QList<QByteArray> &sampleNames, const QList<GroupEntry> &groups, SamplePlan &plan,
                         QByteArray &subject, QByteArray &file)
{
    QHash<QByteArray, QList<int>> columnsOf;
    for (int column = 0; column < sampleNames.size(); ++column)
        columnsOf[sampleNames.at(column)].append(column);
    QList<QByteArray> fileNames;
    QHash<QByteArray, QHash<QByteArray, QByteArray>> members;  // file -> sample -> its name there
    QHash<QByteArray, QSet<QByteArray>> columnNamesOf;           // file -> the names its column line gets
    for (const GroupEntry &entry : groups) {
        subject = entry.sample;
        file.clear();
        if (!columnsOf.contains(entry.sample))
            return SampleRefusal::NotFound;
        const QByteArray &columnName = entry.newName.isEmpty() ? entry.sample : entry.newName;
        for (const QByteArray &name : entry.files) {
            file = name;
            if (name.isEmpty())
                return SampleRefusal::EmptyGroupFileName;
            auto &samples = members[name];
            if (samples.isEmpty())
                fileNames.append(name);
            const auto listed = samples.constFind(entry.sample);
            if (listed != samples.cend())
                return *listed == entry.newName ? SampleRefusal::SampleListedTwice : SampleRefusal::SampleRenamedTwice;
            samples.insert(entry.sample, entry.newName);
            // Tools that read the file by sample name refuse a name twice.
            QSet<QByteArray> &columnNames = columnNamesOf[name];
            if (columnNames.contains(columnName)) {
                subject = columnName;
                return SampleRefusal::ColumnNameTwice;
            }
            columnNames.insert(columnName);
        }
    }
    subject.clear();
    file.clear();
    if (fileNames.isEmpty())
        return SampleRefusal::NoneChosen;
    for (const QByteArray &name : fileNames) {
        const QHash<QByteArray, QByteArray> &samples = members.value(name);
        QByteArray columnNames;
        for (int column = 0; column < sampleNames.size(); ++column) {
            const auto member = samples.constFind(sampleNames.at(column));
            if (member == samples.cend())
                continue;
            plan.columns.push_back(column);
            columnNames += (columnNames.isEmpty() ? "" : "\t") + (member->isEmpty() ? member.key() : *member);
        }
        plan.firstColumn.push_back(int(plan.columns.size()));
        plan.fileStems.append(safeFileStem(name));
        plan.columnNames.append(columnNames);
    }
    QSet<int> given;
    for (int group = 0; group < plan.count(); ++group)
        given.insert(group);
    return checkFileStems(plan, given, subject);
}

} // namespace

// A chosen name picks every sample of that name.
SampleRefusal planSamples(const QList<QByteArray> &sampleNames, const SampleChoice &choice, SamplePlan &plan,
                          QByteArray &subject, QByteArray *file)
{
    if (choice.grouped) {
        QByteArray groupFile;
        const SampleRefusal refusal = planGroups(sampleNames, choice.groups, plan, subject, groupFile);
        if (file)
            *file = groupFile;
        return refusal;
    }
    QHash<QByteArray, QByteArray> listed;  // name -> file name given for it
    const QList<ChosenSample> noSamples;
    // A set: cohorts and lists may both run to many thousands of names.
    const QSet<QByteArray> inInput(sampleNames.cbegin(), sampleNames.cend());
    for (const ChosenSample &sample : choice.select ? choice.samples : noSamples) {
        if (!inInput.contains(sample.name)) {
            subject = sample.name;
            return SampleRefusal::NotFound;
        }
        if (!listed.contains(sample.name))
            listed.insert(sample.name, sample.fileName);
    }
    QSet<int> given;
    for (int column = 0; column < sampleNames.size(); ++column) {
        const QByteArray &name = sampleNames.at(column);
        const auto entry = listed.constFind(name);
        if (choice.select && (entry != listed.cend()) == choice.exclude)
            continue;
        const bool named = !choice.exclude && entry != listed.cend() && !entry->isEmpty();
        if (named)
            given.insert(plan.count());
        plan.columns.push_back(column);
        plan.firstColumn.push_back(int(plan.columns.size()));
        plan.fileStems.append(safeFileStem(named ? *entry : name));
        plan.columnNames.append(name);
    }
    if (plan.columns.empty())
        return SampleRefusal::NoneChosen;
    return checkFileStems(plan, given, subject);
}
