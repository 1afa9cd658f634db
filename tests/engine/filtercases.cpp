// Expressions of -i/-e: every test of the grammar with its case variants,
// missing values, undefined names, quoted comma lists and strings against
// numbers, joined by & | && || and ( ), and parts beyond the grammar; now
// and then the whole negated with !( ), now and then for one file of two
// samples.

#include "filtercases.h"

#include "filterdraw.h"

namespace {

// A part of an expression, and whether it tests samples (GT, FORMAT).
struct Part
{
    QByteArray text;
    bool sampleLevel = false;
};

// Draws one expression by recursion. The text and its sample level come back as a Part, while what
// the comparison must know (tags, indexes, grammar flags) is gathered in filterCase on the way, so
// a part drawn here must end up in the expression or the case would describe text it does not
// hold.
class ExpressionDraw
{
public:
    ExpressionDraw(Random &random, FilterCase &filterCase)
        : random(random)
        , filterCase(filterCase)
    {
    }

    Part expression(int depth);

private:
    Part test();
    Part qual();
    Part type();
    Part filter();
    Part id();
    Part info();
    Part format();
    Part bareTag();
    Part genotype();
    Part beyond();

    QByteArray op() { return pick(random, {"<", "<=", "=", "==", "!=", ">=", ">"}); }
    QByteArray equality() { return pick(random, {"=", "==", "!="}); }
    QByteArray match() { return pick(random, {"=", "!=", "~", "!~"}); }
    // ~ and !~ on a tag are beyond the grammar.
    QByteArray tagMatch()
    {
        const QByteArray op = match();
        // Or-ed with the old value, as an earlier part may have set the flag already and a later
        // plain operator must not clear it.
        filterCase.beyondGrammar = filterCase.beyondGrammar || op.endsWith('~');
        return op;
    }
    // Numbers, ".", text, and the text "1" that looks like a number.
    QByteArray value();
    QByteArray numberValue() { return pick(random, {"0", "1", "2", "3", "5", "10", "20", "-1", "0.25", "0.5", "12.5", "30"}); }
    // Nothing is escaped, so the text must not hold a double quote itself.
    QByteArray quoted(const char *text) { return '"' + QByteArray(text) + '"'; }
    Part sampleTest(const QByteArray &text) { return {text, true}; }

    Random &random;
    FilterCase &filterCase;
};

QByteArray ExpressionDraw::value()
{
    // Of ten draws six give a number, two the missing value "." and two a quoted text.
    const uint32_t kind = random.below(10);
    if (kind < 6)
        return numberValue();
    if (kind < 8)
        return "\".\"";
    return quoted(pick(random, {"x", "a", "a,b", "PASS", "1", "lowGQ", "a|b"}));
}

Part ExpressionDraw::qual()
{
    // The repeated spelling takes three of the five entries, which leaves the case variants rarer;
    // the other draws of names use the same device.
    const QByteArray name = pick(random, {"QUAL", "QUAL", "QUAL", "qual", "Qual"});
    switch (random.below(6)) {
    case 0: return {name + equality() + "\".\""};
    case 1: return {name + op() + quoted(pick(random, {"a", "10"}))};  // text against a number
    default: return {name + op() + numberValue()};
    }
}

Part ExpressionDraw::type()
{
    // Set for each spelling of the name, and whether or not the kind is one that exists.
    filterCase.testsType = true;
    const QByteArray name = pick(random, {"TYPE", "TYPE", "TYPE", "type", "Type"});
    const char *kind = pick(random, {"snp", "mnp", "indel", "ref", "other", "bnd", "overlap", "snps", "SNP",
                                     "Indels", "snp,indel", "snp|indel", "nothing"});
    // match(), not tagMatch(): on TYPE, as on FILTER and ID below, ~ and !~ leave beyondGrammar
    // alone.
    return {name + match() + quoted(kind)};
}

Part ExpressionDraw::filter()
{
    const QByteArray name = pick(random, {"FILTER", "FILTER", "FILTER", "filter", "Filter"});
    // "nope" and "lowq" are not among the FILTERs in the header of generateCohort(); "lowq"
    // differs from lowQ in case only. The pairs come in both orders, and with a comma as well as a
    // semicolon.
    const char *names = pick(random, {"PASS", "PASS", "q10", "s50", "lowQ", ".", "q10;s50", "s50;q10", "q10,lowQ",
                                      "nope", "lowq", "q10;nope"});
    return {name + match() + quoted(names)};
}

Part ExpressionDraw::id()
{
    const QByteArray name = pick(random, {"ID", "ID", "ID", "id", "Id"});
    // "rs" is no ID of the cohort but a part of several, so = and ~ can differ on it; "id,x" is
    // one whole ID that holds a comma.
    const char *text = pick(random, {"rs1", "rs2", "rs12", ".", "rs1;rs2", "rs1,rs2", "id,x", "rs"});
    return {name + match() + quoted(text)};
}

Part ExpressionDraw::info()
{
    // XX has no header line in the cohort, so it stands for an undefined tag; YY does the same in
    // format().
    QByteArray tag = pick(random, {"DP", "NS", "AC", "AF", "RC", "MQ", "SRC", "CSQ", "DB", "SOM", "XX"});
    QByteArray text = "INFO/" + tag;
    if (random.chance(0.35)) {
        // Index 3 can lie past the end: a site has at most three ALT alleles, so an AC of the
        // right length ends at index 2. The index also falls on single values and Flags.
        const int index = random.between(0, 3);
        text += '[' + QByteArray::number(index) + ']';
        filterCase.infoIndexes.append({tag, index});
    } else {
        filterCase.wholeInfoTags.insert(tag);
    }
    // The other three in ten go on to the general case below, so a Flag is also tested with
    // operators such as < and against numbers or text.
    if ((tag == "DB" || tag == "SOM") && random.chance(0.7))
        return {text + equality() + pick(random, {"0", "1"})};
    if ((tag == "SRC" || tag == "CSQ") && random.chance(0.7))
        return {text + tagMatch() + quoted(pick(random, {"x", "a", "b", "a,b", "x,z", "c", "a|b", "."}))};
    return {text + op() + value()};
}

Part ExpressionDraw::format()
{
    const QByteArray tag = pick(random, {"DP", "GQ", "AD", "PL", "AB", "FT", "YY"});
    // Recorded with or without a subscript, unlike INFO tags, which go to infoIndexes or
    // wholeInfoTags depending on it.
    filterCase.formatTags.insert(tag);
    QByteArray text = pick(random, {"FMT/", "FMT/", "FORMAT/"}) + tag;
    if (random.chance(0.4))
        text += pick(random, {"[*:0]", "[*:1]", "[*:2]", "[*:3]", "[:1]", "[0:1]", "[0:0]", "[1:0]"});
    if (tag == "FT" && random.chance(0.7))
        return sampleTest(text + tagMatch() + quoted(pick(random, {"PASS", "lowGQ", "a", "a,b", "x,PASS", "."})));
    return sampleTest(text + op() + value());
}

// Unique to INFO or FORMAT, in both (DP) or in neither (XX).
Part ExpressionDraw::bareTag()
{
    const QByteArray tag = pick(random, {"GQ", "AD", "FT", "AC", "AF", "NS", "SRC", "DB", "DP", "XX"});
    // DP, defined in both INFO and FORMAT, and XX, defined in neither, count as tests of the line
    // here and are recorded with the INFO tags.
    const bool sampleLevel = tag == "GQ" || tag == "AD" || tag == "FT";
    (sampleLevel ? filterCase.formatTags : filterCase.wholeInfoTags).insert(tag);
    if (tag == "DB")
        return {tag + equality() + pick(random, {"0", "1"})};
    if (tag == "SRC" || tag == "FT")
        return {tag + tagMatch() + quoted(pick(random, {"x", "a,b", "PASS", "."})), sampleLevel};
    return {tag + op() + value(), sampleLevel};
}

Part ExpressionDraw::genotype()
{
    const char *kind = pick(random, {"ref", "alt", "mis", "het", "hom", "HET", "HOM", "Het", "Hom", "RR", "RA",
                                     "AR", "AA", "R", "A", "Mis", "ALT", "hap", "foo", "0/1", "."});
    // Genotypes written out and other names are beyond the grammar.
    if (QByteArray("hap foo 0/1 .").split(' ').contains(kind))
        filterCase.beyondGrammar = true;
    return sampleTest(QByteArray(pick(random, {"GT", "GT", "GT", "GT", "gt"})) + equality() + quoted(kind));
}

// What -i/-e need not take: positions, functions, arithmetic, every index.
Part ExpressionDraw::beyond()
{
    // This covers each case below. None of them records the tags it reads, and their sample level
    // no longer matters, since all that generateCases() does with it is set this same flag.
    filterCase.beyondGrammar = true;
    switch (random.below(7)) {
    case 0: return {"POS" + op() + pick(random, {"10", "50", "100"})};
    case 1: return {"CHROM=" + quoted(pick(random, {"1", "2"}))};
    case 2: return {"INFO/AC[*]" + op() + numberValue()};
    case 3: return {"INFO/DP/2" + op() + numberValue()};
    case 4: return sampleTest("N_PASS(GT=\"alt\")" + op() + pick(random, {"0", "1", "2"}));
    case 5: return {"MAX(FMT/GQ)" + op() + numberValue(), false};
    default: return {"ALT=" + quoted(pick(random, {"G", "*", "<DEL>"}))};
    }
}

Part ExpressionDraw::test()
{
    // The thresholds are running sums, so a test's share is the gap to the one before: 9 in 100
    // for QUAL, 18 for INFO (35 to 52), 16 for GT and the last 6 for beyond(). A new test must
    // take its share from these.
    const uint32_t kind = random.below(100);
    if (kind < 9)
        return qual();
    if (kind < 13)
        return {QByteArray(pick(random, {"N_ALT", "N_ALT", "n_alt"})) + op() + pick(random, {"0", "1", "2", "3"})};
    if (kind < 20)
        return type();
    if (kind < 29)
        return filter();
    if (kind < 35)
        return id();
    if (kind < 53)
        return info();
    if (kind < 70)
        return format();
    if (kind < 78)
        return bareTag();
    if (kind < 94)
        return genotype();
    return beyond();
}

Part ExpressionDraw::expression(int depth)
{
    // Depth 3 forces a plain test, which ends the recursion: with joins at depths 0, 1 and 2 an
    // expression holds at most 8 tests. Above that, four in ten are a test, one a pair of
    // parentheses and five a join.
    const uint32_t kind = depth >= 3 ? 0 : random.below(10);
    if (kind < 4)
        return test();
    if (kind == 4) {
        const Part inner = expression(depth + 1);
        return {'(' + inner.text + ')', inner.sampleLevel};
    }
    // Two statements, so the draws of the left part come before those of the right; swapping them
    // changes what a seed gives.
    const Part left = expression(depth + 1);
    const Part right = expression(depth + 1);
    // No parentheses are added around the parts: A|B joined to C by & gives A|B&C, so the
    // expression may group otherwise than it was drawn. The sample level holds for either
    // grouping, as it asks only whether some part tests samples.
    const char *join = pick(random, {"&", "|", "&&", "||", " & ", " || "});
    return {left.text + join + right.text, left.sampleLevel || right.sampleLevel};
}

} // namespace

QList<FilterCase> generateCases(uint64_t seed, int count)
{
    // One generator runs through the whole list, so one more draw anywhere changes the cases after
    // it. A longer list starts with the same cases as a shorter one.
    Random random(seed);
    QList<FilterCase> cases;
    while (cases.size() < count) {
        FilterCase filterCase;
        filterCase.option = random.chance(0.5) ? "-i" : "-e";
        // Fills filterCase through the reference, so it must come before the code below that reads
        // or adds to beyondGrammar.
        const Part drawn = ExpressionDraw(random, filterCase).expression(0);
        filterCase.expression = drawn.text;
        if (random.chance(0.1)) {
            // Not of what holds for a whole line only.
            filterCase.negated = drawn.text;
            filterCase.expression = "!(" + drawn.text + ')';
            // !(QUAL>10) stays within the grammar, while !(GT="het") is marked as beyond it.
            filterCase.beyondGrammar = filterCase.beyondGrammar || drawn.sampleLevel;
        }
        // Now and then one file of two samples, where & and && part and
        // FMT/TAG[1:N] names one.
        if (random.chance(0.2))
            filterCase.samples = random.chance(0.5) ? QList<QByteArray>{"S1", "S2"} : QList<QByteArray>{"S2", "S1"};
        cases.append(filterCase);
    }
    return cases;
}
