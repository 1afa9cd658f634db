// What the header says of the names an expression gives: bare tags become
// INFO/ or FMT/ tags, each tag learns its type, and a name or comparison
// the header rules out is refused before any line is read, as bcftools
// refuses it.

#include "filterexpr.h"
#include "headertags.h"

namespace {

using Kind = FilterExpression::Kind;
using Node = FilterExpression::Node;
using Problem = FilterBindProblem;
using Value = FilterExpression::Value;

Problem problem(Problem::Kind kind, const QByteArray &subject, const QList<QByteArray> &names = {})
{
    return {kind, subject, names};
}

// Every tag of the header, written as the tag name was: bare, or INFO/
// and FMT/ (FORMAT/ when it was so written).
QList<QByteArray> tagNames(const HeaderTags &header, const QByteArray &name)
{
    if (!name.contains('/')) {
        QList<QByteArray> names = header.infoNames();
        for (const QByteArray &format : header.formatNames()) {
            if (!names.contains(format))
                names.append(format);
        }
        return names;
    }
    const bool longFormat = name.left(7).compare("FORMAT/", Qt::CaseInsensitive) == 0;
    return header.infoNames("INFO/") + header.formatNames(longFormat ? "FORMAT/" : "FMT/");
}

Value valueOf(const TagDefinition &definition)
{
    if (definition.type == "Integer" || definition.type == "Float")
        return Value::Number;
    return definition.type == "Flag" ? Value::Flag : Value::Text;
}

// A bare tag becomes the INFO or FORMAT tag the header defines.
Problem resolveBareTag(const HeaderTags &header, Node &node)
{
    const bool info = header.info(node.tag);
    const bool format = header.format(node.tag);
    if (info && format)
        return problem(Problem::Kind::BareTagAmbiguous, node.tag);
    if (!info && !format)
        return problem(Problem::Kind::BareTagUndefined, node.tag, tagNames(header, node.tag));
    node.kind = format ? Kind::Format : Kind::Info;
    node.sampleLevel = format;
    return Problem();
}

// A String tag with a number, a number or flag with a text, as bcftools
// refuses them ("." is any tag's missing value, not a flag's).
Problem checkComparison(const Node &node)
{
    if (node.value == Value::Text && node.numeric)
        return problem(Problem::Kind::StringAsNumber, node.written);
    if ((node.value == Value::Number && !node.numeric && !node.missingTest)
        || (node.value == Value::Flag && !node.numeric))
        return problem(Problem::Kind::NumberAsString, node.written);
    return Problem();
}

// As bcftools reads a tag of Number=1: INFO's whole, whatever the index;
// FORMAT's first value unless FMT/TAG[S:N] says which.
void readIndexAsBcftools(const TagDefinition &definition, Node &node)
{
    if (definition.number != "1")
        return;
    if (node.kind == Kind::Info)
        node.index = -1;
    else if (!node.subscripted)
        node.index = 0;
}

Problem bindTag(const HeaderTags &header, Node &node)
{
    if (node.kind == Kind::Tag) {
        if (const Problem unresolved = resolveBareTag(header, node))
            return unresolved;
    }
    const TagDefinition *definition = node.kind == Kind::Info ? header.info(node.tag) : header.format(node.tag);
    if (!definition)
        return problem(Problem::Kind::TagUndefined, node.name, tagNames(header, node.name));
    node.value = valueOf(*definition);
    node.integerVector = node.kind == Kind::Info && definition->type == "Integer" && definition->number != "1";
    readIndexAsBcftools(*definition, node);
    return checkComparison(node);
}

Problem bindFilterNames(const HeaderTags &header, const Node &node)
{
    for (const QByteArray &name : node.text.split(';')) {
        if (name != "." && !header.definesFilter(name))
            return problem(Problem::Kind::FilterUndefined, name, header.filters());
    }
    return Problem();
}

Problem bindGenotype(const HeaderTags &header, const Node &node)
{
    return header.format("GT") ? Problem() : problem(Problem::Kind::TagUndefined, node.name, tagNames(header, node.name));
}

// The first GT or FMT/TAG test below node index.
const Node &firstSampleTest(const std::vector<Node> &nodes, int index)
{
    const Node &node = nodes[size_t(index)];
    if (node.left < 0)
        return node;
    return nodes[size_t(node.left)].sampleLevel ? firstSampleTest(nodes, node.left) : firstSampleTest(nodes, node.right);
}

} // namespace

QList<QByteArray> FilterExpression::commaLists() const
{
    QList<QByteArray> lists;
    for (const Node &node : nodes) {
        if (node.value == Value::Text && !node.numeric && node.text.contains(','))
            lists.append(node.written);
    }
    return lists;
}

const FilterExpression::Node *FilterExpression::sampleIndexPast(int samples) const
{
    for (const Node &node : nodes) {
        if (node.sampleIndex >= samples)
            return &node;
    }
    return nullptr;
}

FilterBindProblem FilterExpression::bindHeader(const HeaderTags &header)
{
    // Children come before their parents: each node sees its operands bound.
    for (Node &node : nodes) {
        if (node.left >= 0) {  // And ... Not
            node.sampleLevel = nodes[size_t(node.left)].sampleLevel
                || (node.right >= 0 && nodes[size_t(node.right)].sampleLevel);
            // Only a bare tag the header makes FORMAT's gets here.
            if (node.kind == Kind::Not && node.sampleLevel)
                return problem(Problem::Kind::NegatedSample, firstSampleTest(nodes, node.left).written);
            continue;
        }
        Problem found;
        switch (node.kind) {
        case Kind::Tag:
        case Kind::Info:
        case Kind::Format:
            found = bindTag(header, node);
            break;
        case Kind::Filter:
            found = bindFilterNames(header, node);
            break;
        case Kind::Genotype:
            found = bindGenotype(header, node);
            break;
        default:
            break;
        }
        if (found)
            return found;
    }
    return Problem();
}
