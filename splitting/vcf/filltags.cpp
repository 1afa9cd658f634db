/*
 * Turns a comma-separated tag list into a FillTags and extends a VCF header with the ##INFO lines
 * those tags need. parseFillTags makes each item either a fixed tag, set by its place in names, or
 * a SampleExpression, and stops at the first item it refuses. headerWithFilledTags later reads
 * that FillTags and appends lines for the tags the header lacks. No sample values are computed
 * here.
 */
#include "filltags.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

using Function = SampleExpression::Function;

// Values a TAG:NUMBER expression writes at most, all but one missing.
constexpr int maxNumber = 1024;

// names, headerLines and FilledTag share one order: an index into one is used for the others, so a
// new tag has to go in the same place in all three.
const char *const names[] = {"AN", "AC", "NS", "AC_Hom", "AC_Het", "AC_Hemi", "AF", "MAF", "HWE", "ExcHet"};
const char *const headerLines[] = {
    "##INFO=<ID=AN,Number=1,Type=Integer,Description=\"Total number of alleles in called genotypes\">\n",
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count in genotypes\">\n",
    "##INFO=<ID=NS,Number=1,Type=Integer,Description=\"Number of samples with data\">\n",
    "##INFO=<ID=AC_Hom,Number=A,Type=Integer,Description=\"Allele counts in homozygous genotypes\">\n",
    "##INFO=<ID=AC_Het,Number=A,Type=Integer,Description=\"Allele counts in heterozygous genotypes\">\n",
    "##INFO=<ID=AC_Hemi,Number=A,Type=Integer,Description=\"Allele counts in hemizygous genotypes\">\n",
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n",
    "##INFO=<ID=MAF,Number=1,Type=Float,Description=\"Frequency of the second most common allele\">\n",
    "##INFO=<ID=HWE,Number=A,Type=Float,Description=\"HWE test (PMID:15789306); 1=good, 0=bad\">\n",
    "##INFO=<ID=ExcHet,Number=A,Type=Float,Description=\"Test excess heterozygosity; 1=good, 0=bad\">\n",
};
// What +fill-tags (1.16) has besides: "all" would also mean these.
const char *const notComputed[] = {"all", "END", "TYPE", "VAF", "VAF1", "FORMAT/VAF", "FORMAT/VAF1"};

bool sameName(const QByteArray &item, const char *name)
{
    return item.compare(name, Qt::CaseInsensitive) == 0;
}

// Strips one FUNCTION(...) wrapper and keeps the case of what is inside. On false, text is
// untouched, so the caller can try another name. function must be lower case, since only text is
// lowered for the compare.
bool takeCall(QByteArray &text, const char *function)
{
    const QByteArray open = QByteArray(function) + '(';
    if (!text.toLower().startsWith(open) || !text.endsWith(')'))
        return false;
    text = text.mid(open.size(), text.size() - open.size() - 1);
    return true;
}

// FUNC(FORMAT/TAG) or int(FUNC(FORMAT/TAG)).
bool parseCall(QByteArray call, SampleExpression &expression)
{
    // The int wrapper comes off first: int(sum(FMT/DP)) sets integer and leaves sum(FMT/DP), the
    // loop then leaves FMT/DP, and the prefix check DP.
    expression.integer = takeCall(call, "int");
    const struct
    {
        const char *name;
        Function function;
    } functions[] = {{"sum", Function::Sum}, {"mean", Function::Mean}, {"avg", Function::Mean},
                     {"min", Function::Min}, {"max", Function::Max}};
    for (const auto &[name, function] : functions) {
        if (!takeCall(call, name))
            continue;
        expression.function = function;
        for (const char *prefix : {"FORMAT/", "FMT/"}) {
            if (call.toUpper().startsWith(prefix)) {
                call = call.mid(qsizetype(std::char_traits<char>::length(prefix)));
                expression.prefixed = true;
            }
        }
        expression.source = call;
        // A slash or parenthesis left over means another prefix, as in INFO/DP, or a nested call;
        // both are refused.
        return !call.isEmpty() && !call.contains('/') && !call.contains('(') && call != "GT";
    }
    return false;
}

// An INFO key as VCF allows it: a letter or '_' first, then those, digits or '.'.
bool isKey(const QByteArray &tag)
{
    const auto keyByte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
    return !tag.isEmpty() && !std::isdigit(static_cast<unsigned char>(tag.front())) && tag.front() != '.'
        && std::all_of(tag.begin(), tag.end(), keyByte);
}

// TAG[:NUMBER]=CALL, NUMBER a count up to maxNumber.
bool parseExpression(const QByteArray &item, SampleExpression &expression)
{
    const qsizetype equals = item.indexOf('=');
    QByteArray tag = item.left(equals);
    if (const qsizetype colon = tag.indexOf(':'); colon >= 0) {
        bool number = false;
        // Without a colon number stays -1, which the header writes as "."; DP:1 gives 1, while an
        // explicit DP:-1 is refused.
        expression.number = tag.mid(colon + 1).toInt(&number);
        if (!number || expression.number < 0 || expression.number > maxNumber)
            return false;
        tag = tag.left(colon);
    }
    expression.tag = tag;
    expression.text = item;
    return isKey(tag) && parseCall(item.mid(equals + 1), expression);
}

} // namespace

bool FillTags::any() const
{
    return countsGenotypes() || !expressions.isEmpty();
}

// Expressions don't count here: a list of DP=sum(FMT/DP) alone makes any() true and this false.
bool FillTags::countsGenotypes() const
{
    for (const bool tag : filled) {
        if (tag)
            return true;
    }
    return false;
}

// Count is no valid argument: it is one past the end of names.
const char *filledTagName(FilledTag tag)
{
    return names[int(tag)];
}

// Adds to tags as it goes, so after a refusal the items before the refused one remain set. An
// empty item, as in AN,,AC, is refused as Unknown.
FillTagsRefusal parseFillTags(const QByteArray &list, FillTags &tags)
{
    for (const QByteArray &item : list.split(',')) {
        const auto named = std::find_if(std::begin(names), std::end(names),
                                        [&](const char *name) { return sameName(item, name); });
        if (named != std::end(names)) {
            tags.filled[named - std::begin(names)] = true;
            continue;
        }
        if (sameName(item, "F_MISSING")) {
            SampleExpression missing;
            missing.tag = missing.text = "F_MISSING";
            missing.text += "=F_MISSING";
            missing.function = Function::MissingFraction;
            tags.expressions.append(missing);
            continue;
        }
        // Tested before the search for '=', so that these names are reported as NotComputed and
        // not as Unknown.
        if (std::any_of(std::begin(notComputed), std::end(notComputed),
                        [&](const char *name) { return sameName(item, name); }))
            return {FillTagsRefusal::Kind::NotComputed, item};
        if (!item.contains('='))
            return {FillTagsRefusal::Kind::Unknown, item};
        SampleExpression expression;
        if (!parseExpression(item, expression))
            return {FillTagsRefusal::Kind::Expression, item};
        tags.expressions.append(expression);
    }
    return {};
}

bool definesInfo(const QByteArray &block, const char *tag)
{
    const QByteArray line = QByteArray("##INFO=<ID=") + tag;
    for (qsizetype at = block.indexOf(line); at >= 0; at = block.indexOf(line, at + 1)) {
        const char after = at + line.size() < block.size() ? block.at(at + line.size()) : '\0';
        // Only a whole ID at the start of a line counts: AC is not found in ##INFO=<ID=AC_Hom,
        // where the next byte is '_'.
        if ((at == 0 || block.at(at - 1) == '\n') && (after == ',' || after == '>'))
            return true;
    }
    return false;
}

// The expressions' lines first, as bcftools parses them before the rest.
QByteArray headerWithFilledTags(const QByteArray &headerBlock, const FillTags &tags)
{
    // New lines go right after the last byte, so the block has to end with a newline.
    QByteArray block = headerBlock;
    for (const SampleExpression &expression : tags.expressions) {
        // block already holds the lines added so far, so a tag given by two expressions gets one
        // line, and an expression named AN keeps the fixed AN line out.
        if (definesInfo(block, expression.tag.constData()))
            continue;
        block += "##INFO=<ID=" + expression.tag + ",Number="
            + (expression.number < 0 ? QByteArray(".") : QByteArray::number(expression.number))
            + ",Type=" + (expression.integer ? "Integer" : "Float")
            + ",Description=\"Added by +fill-tags expression " + expression.text + "\">\n";
    }
    for (int tag = 0; tag < int(FilledTag::Count); ++tag) {
        if (tags.filled[tag] && !definesInfo(block, names[tag]))
            block += headerLines[tag];
    }
    return block;
}
