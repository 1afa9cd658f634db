#ifndef HELPTEXT_H
#define HELPTEXT_H

// What ostrel-split says of itself, made from its option table: the usage
// line, which also follows every refusal, and the --help text.

#include "optiontable.h"

#include <QByteArray>
#include <QList>

// "-o, --output" or "-q" or "--index".
QByteArray optionNames(const OptionEntry &entry);
// "DIR", "tbi|csi", and an optional value as it joins the name: "[=tbi|csi]".
QByteArray valueSyntax(const OptionEntry &entry);
// "-o, --output DIR", "-W, --write-index[=tbi|csi]".
QByteArray namesWithValue(const OptionEntry &entry);
// The options between "ostrel-split" and "FILE" on the usage line, each in
// brackets: "[-o DIR]", "[--index tbi|csi | --no-index]".
QList<QByteArray> usageItems();
// "Usage: ostrel-split [-o DIR] ... FILE", with its line end.
QByteArray usageLine();
// What follows the usage line for --help.
QByteArray helpText();

#endif // HELPTEXT_H
