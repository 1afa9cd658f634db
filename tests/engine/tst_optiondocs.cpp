// Every document of ostrel-split's options against its option table: --help,
// the man page, the README's options at a glance, docs/options.md and the
// bash and zsh completions name exactly the table's options and values; the bash
// completion offers them; docs/options.md is what the table makes; the
// parser refuses what the table says options exclude.

#include "helptext.h"
#include "optiontable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using OptionWords = QMap<QByteArray, QByteArray>;

namespace {

QByteArray readFile(const char *path)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray helpOutput()
{
    QProcess process;
    process.start(QStringLiteral(OSTREL_SPLIT), {"--help"});
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// The man page as it reads: fonts gone, "\-" a dash.
QByteArray manText()
{
    QByteArray page = readFile(OSTREL_MAN);
    // Its examples show other programs' options too (bcftools view -f).
    page.truncate(page.indexOf(".SH EXAMPLES"));
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIR]"));
    return QString::fromUtf8(page).remove(fonts).replace(QStringLiteral("\\-"), QStringLiteral("-")).toUtf8();
}

QByteArray optionsDoc()
{
    return readFile(OSTREL_OPTIONS_DOC);
}

QByteArray readmeOptions()
{
    const QByteArray readme = readFile(OSTREL_README);
    const qsizetype start = readme.indexOf("\n## Options at a glance");
    return start < 0 ? QByteArray() : readme.mid(start, readme.indexOf("\n## ", start + 1) - start);
}

// The options a text names: "-o", "--output", "-O" of "-Oz". Options of
// other programs it quotes ("ulimit -f") are not ours, nor the unknown one
// of an example refusal.
QSet<QByteArray> namedOptions(const QByteArray &text)
{
    static const QRegularExpression foreign(QStringLiteral("\\b(ulimit|tabix|bgzip|bcftools sort|unknown option) -[\\w-]+"));
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*[a-z]|-[A-Za-z@])"));
    const QString plain = QString::fromUtf8(text).remove(foreign);
    QSet<QByteArray> names;
    for (const QRegularExpressionMatch &match : option.globalMatch(plain))
        names.insert(match.captured(1).toUtf8());
    return names;
}

QSet<QByteArray> tableNames()
{
    QSet<QByteArray> names;
    for (int i = 0; i < optionCount; ++i) {
        for (const char *name : {optionTable[i].shortName, optionTable[i].longName}) {
            if (*name)
                names.insert(name);
        }
    }
    return names;
}

// "NAME a|b|c" as a text writes an option with its values, "NAME[=a|b]"
// with its optional ones.
QMap<QByteArray, QSet<QByteArray>> namedValues(const QByteArray &text)
{
    static const QRegularExpression written(QStringLiteral(
        "(?<![\\w-])(--?[A-Za-z@][a-z-]*)(?: ([^\\s\\]`]*\\|[^\\s\\]`]*)|(\\[=[^\\s\\]`]*\\|[^\\s\\]`]*\\]))"));
    QMap<QByteArray, QSet<QByteArray>> values;
    for (const QRegularExpressionMatch &match : written.globalMatch(QString::fromUtf8(text))) {
        const QString value = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
        values[match.captured(1).toUtf8()].insert(value.toUtf8());
    }
    return values;
}

// The bash completion's words after each option, "-O|--output-type" ->
// "v z ...", and the words it offers for "-".
QMap<QByteArray, QByteArray> bashWords(const QByteArray &script)
{
    static const QRegularExpression after(QStringLiteral("\\n    ([^\\s)]+)\\)\\n\\s+COMPREPLY=\\(\\$\\(compgen -W '([^']*)'"));
    QMap<QByteArray, QByteArray> words;
    for (const QRegularExpressionMatch &match : after.globalMatch(QString::fromUtf8(script)))
        words.insert(match.captured(1).toUtf8(), match.captured(2).toUtf8());
    return words;
}

QMap<QByteArray, QByteArray> zshWords(const QByteArray &script)
{
    static const QRegularExpression after(QStringLiteral("(?:\\{([^}]*)\\}'|'(--?[\\w@-]+))\\[[^\\n]*\\]:[^:\\n]*:\\(([^)]*)\\)'"));
    QMap<QByteArray, QByteArray> words;
    for (const QRegularExpressionMatch &match : after.globalMatch(QString::fromUtf8(script))) {
        const QString names = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        words.insert(names.toUtf8().replace(',', '|'), match.captured(3).toUtf8());
    }
    return words;
}

// The names a bash completion offers after "-", and those it knows values of.
QByteArray bashOptions(const QByteArray &script)
{
    static const QRegularExpression offered(QStringLiteral("compgen -W '(-[^']*)'"));
    const QString text = QString::fromUtf8(script);
    return offered.match(text).captured(1).toUtf8() + ' ' + bashWords(script).keys().join(' ');
}

// A zsh completion's argument lines (one per option) less their bracketed descriptions.
QByteArray zshOptions(const QByteArray &script)
{
    static const QRegularExpression description(QStringLiteral("\\[(?:\\\\.|[^\\]\\\\])*\\]"));
    static const QRegularExpression argumentLine(QStringLiteral("^    '.*\\["));
    const QStringList argumentLines = QString::fromUtf8(script).split('\n').filter(argumentLine);
    return argumentLines.join('\n').remove(description).toUtf8();
}

QMap<QByteArray, QByteArray> tableWords()
{
    QMap<QByteArray, QByteArray> words;
    for (int i = 0; i < optionCount; ++i) {
        if (optionTable[i].complete == Complete::Words)
            words.insert(optionNames(optionTable[i]).replace(", ", "|"), optionTable[i].words);
    }
    return words;
}

QByteArray completeInBash(const QByteArray &line)
{
    QProcess bash;
    // The line's last word is the one completed: none after a space.
    const QString script = QStringLiteral("source \"$0\"; read -ra COMP_WORDS <<<\"$1\"; "
                                          "[[ $1 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); "
                                          "_ostrel_split; printf '%s ' \"${COMPREPLY[@]}\"");
    bash.start(QStringLiteral(BASH), {"-c", script, QStringLiteral(OSTREL_BASH_COMPLETION), QString::fromUtf8(line)});
    bash.waitForFinished(60000);
    return bash.readAllStandardOutput().trimmed();
}

} // namespace

class TestOptionDocs : public QObject
{
    Q_OBJECT

private slots:
    void namesTheTableOptions_data();
    void namesTheTableOptions();
    void writesTheTableValues_data();
    void writesTheTableValues();
    void completesTheTableValues_data();
    void completesTheTableValues();
    void bashCompletes_data();
    void bashCompletes();
    void readmeShowsTheUsage();
    void messagesShowTheUsage();
    void completionsParse_data();
    void completionsParse();
    void optionsDocIsTheTables();
    void optionsDocHoldsEachEntry();
    void exclusionsAreMutual();
    void joinedValuesAreValues();
    void refusesWhatTheTableExcludes_data();
    void refusesWhatTheTableExcludes();
};

void TestOptionDocs::namesTheTableOptions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("--help") << helpOutput();
    QTest::newRow("man page") << manText();
    QTest::newRow("README") << readmeOptions();
    QTest::newRow("docs/options.md") << optionsDoc();
    // A completion names its options where it offers them.
    QTest::newRow("bash") << bashOptions(readFile(OSTREL_BASH_COMPLETION));
    QTest::newRow("zsh") << zshOptions(readFile(OSTREL_ZSH_COMPLETION));
}

void TestOptionDocs::namesTheTableOptions()
{
    QFETCH(QByteArray, text);
    QVERIFY(!text.isEmpty());
    const QSet<QByteArray> named = namedOptions(text);
    const QSet<QByteArray> table = tableNames();
    QVERIFY2((named - table).isEmpty(), "not in the table: " + QList<QByteArray>((named - table).values()).join(' '));
    QVERIFY2((table - named).isEmpty(), "not named: " + QList<QByteArray>((table - named).values()).join(' '));
}

void TestOptionDocs::writesTheTableValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("--help") << helpOutput();
    QTest::newRow("man page") << manText();
    QTest::newRow("README") << readmeOptions();
    QTest::newRow("docs/options.md") << optionsDoc();
}

// Each option whose values are a choice (tbi|csi) is written with the
// table's choice, and no option with another.
void TestOptionDocs::writesTheTableValues()
{
    QFETCH(QByteArray, text);
    const QMap<QByteArray, QSet<QByteArray>> written = namedValues(text);
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const OptionEntry *entry = findOptionEntry(it.key());
        QVERIFY2(entry, it.key().constData());
        QCOMPARE(it.value(), QSet<QByteArray>{valueSyntax(*entry)});
    }
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        const QByteArray value = valueSyntax(entry);
        if (!value.contains('|'))
            continue;
        const bool shown = written.value(entry.shortName).contains(value) || written.value(entry.longName).contains(value);
        QVERIFY2(shown, optionNames(entry) + " is not written with " + value);
    }
}

void TestOptionDocs::completesTheTableValues_data()
{
    QTest::addColumn<OptionWords>("words");
    QTest::newRow("bash") << bashWords(readFile(OSTREL_BASH_COMPLETION));
    QTest::newRow("zsh") << zshWords(readFile(OSTREL_ZSH_COMPLETION));
}

void TestOptionDocs::completesTheTableValues()
{
    QFETCH(OptionWords, words);
    QMap<QByteArray, QByteArray> values = words;
    values.remove(QByteArray());
    // bash's list after "-" is the options themselves.
    for (auto it = values.begin(); it != values.end();) {
        it = it.value().startsWith('-') ? values.erase(it) : std::next(it);
    }
    QCOMPARE(values, tableWords());
}

void TestOptionDocs::bashCompletes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("offered");
    for (auto [names, words] : tableWords().asKeyValueRange()) {
        for (const QByteArray &name : names.split('|'))
            QTest::newRow(name.constData()) << "ostrel-split " + name + ' ' << words;
    }
    QTest::newRow("a long name begun") << QByteArray("ostrel-split --reg")
                                       << QByteArray("--regions --regions-file --regions-overlap");
    QTest::newRow("a value begun") << QByteArray("ostrel-split -q --targets-overlap r") << QByteArray("record");
    QTest::newRow("a value of the user's") << QByteArray("ostrel-split -s ") << QByteArray();
}

void TestOptionDocs::bashCompletes()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, offered);
    QCOMPARE(completeInBash(line), offered);
}

// The README's synopsis is the usage line, laid out over several lines.
void TestOptionDocs::readmeShowsTheUsage()
{
    const QByteArray options = readmeOptions();
    QVERIFY(!options.isEmpty());
    const qsizetype start = options.indexOf("```\n") + 4;
    const QByteArray synopsis = options.mid(start, options.indexOf("```", start) - start).simplified();
    QCOMPARE(synopsis, usageLine().mid(int(qstrlen("Usage: "))).simplified());
}

// The refusal shown in docs/messages.md ends in the usage line as printed.
void TestOptionDocs::messagesShowTheUsage()
{
    const QByteArray usage = usageLine().trimmed();
    QVERIFY2(readFile(OSTREL_MESSAGES_DOC).split('\n').contains(usage), "docs/messages.md does not show " + usage);
}

void TestOptionDocs::completionsParse_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("script");
    QTest::newRow("bash") << QStringLiteral(BASH) << QStringLiteral(OSTREL_BASH_COMPLETION);
    QTest::newRow("zsh") << QStringLiteral(ZSH) << QStringLiteral(OSTREL_ZSH_COMPLETION);
}

void TestOptionDocs::completionsParse()
{
    QFETCH(QString, shell);
    QFETCH(QString, script);
    QProcess process;
    process.start(shell, {"-n", script});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
}

// The committed docs/options.md is the one the build makes of the table.
void TestOptionDocs::optionsDocIsTheTables()
{
    const QByteArray made = readFile(OSTREL_OPTIONS_DOC_MADE);
    QVERIFY(!made.isEmpty());
    QVERIFY2(optionsDoc() == made,
             "docs/options.md differs from what the option table makes; run: cmake --build build --target options-doc");
}

void TestOptionDocs::optionsDocHoldsEachEntry()
{
    const QByteArray doc = optionsDoc();
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        QVERIFY2(doc.contains('`' + namesWithValue(entry) + '`'), optionNames(entry).constData());
        QVERIFY2(doc.contains(entry.details), optionNames(entry) + "'s details are not in docs/options.md");
    }
}

// An option refuses the ones it excludes given before it: each must name
// the other, or their order would decide.
void TestOptionDocs::exclusionsAreMutual()
{
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        const QByteArray names(entry.excludes);
        const QList<const OptionEntry *> excluded = excludedEntries(entry);
        // Each name is an option's.
        QCOMPARE(excluded.size(), names.isEmpty() ? 0 : names.split(' ').size());
        for (const OptionEntry *other : excluded) {
            QVERIFY2(excludedEntries(*other).contains(&entry),
                     optionNames(entry) + " excludes " + optionNames(*other) + " but not the other way");
        }
    }
}

// Only an option with a value has one joined to it.
void TestOptionDocs::joinedValuesAreValues()
{
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        if (entry.joins != Joins::Apart)
            QVERIFY2(*entry.value && *entry.shortName, optionNames(entry).constData());
    }
}

void TestOptionDocs::refusesWhatTheTableExcludes_data()
{
    // A value each option that excludes another takes, in the folder of the run.
    const QMap<OptionId, QByteArray> values{
        {OptionId::Index, "tbi"},       {OptionId::Samples, "A"},      {OptionId::SamplesFile, "list.txt"},
        {OptionId::GroupsFile, "list.txt"}, {OptionId::KeepTags, "FMT/GT"}, {OptionId::Include, "QUAL>1"},
        {OptionId::Exclude, "QUAL>1"},  {OptionId::FillTags, "AC"}};
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("refusal");
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &first = optionTable[i];
        for (const OptionEntry *second : excludedEntries(first)) {
            const auto given = [&values](const OptionEntry &entry, const char *name) {
                QStringList words{QString::fromUtf8(name)};
                // One missing here shows in the refusal.
                if (*entry.value && !hasOptionalValue(entry))
                    words << QString::fromUtf8(values.value(entry.id, "no-value-in-the-test"));
                return words;
            };
            for (const char *secondName : {second->shortName, second->longName}) {
                if (!*secondName)
                    continue;
                const char *firstName = *first.shortName ? first.shortName : first.longName;
                const QByteArray refusal = QByteArray(firstName) + (&first == second && qstrcmp(firstName, secondName) == 0
                    ? " given twice" : &first == second ? QByteArray(" given twice, the second time as ") + secondName
                    : QByteArray(" and ") + secondName + " exclude each other");
                QTest::addRow("%s %s", firstName, secondName)
                    << given(first, firstName) + given(*second, secondName) + QStringList{"in.vcf"} << refusal;
            }
        }
    }
}

void TestOptionDocs::refusesWhatTheTableExcludes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, refusal);
    QTemporaryDir directory;
    QFile list(directory.filePath(QStringLiteral("list.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly) && list.write("A\t-\tg1\n") > 0);
    list.close();
    QProcess process;
    process.setWorkingDirectory(directory.path());
    process.start(QStringLiteral(OSTREL_SPLIT), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardError().split('\n').first(), "ostrel-split: " + refusal);
    QCOMPARE(QDir(directory.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"list.txt"});
}

QTEST_GUILESS_MAIN(TestOptionDocs)
#include "tst_optiondocs.moc"
