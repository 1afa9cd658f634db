/*
 * Renders the option table as a man page, a Markdown page and two shell completion scripts, each
 * built as one byte array. Every output walks optionTable from first to last, so the order of its
 * rows is the order readers see. The four public functions at the end join fixed text, or a
 * template, with the pieces that the helpers above them make. No state is kept between calls. What
 * differs between the outputs is chiefly quoting: roff, Markdown, bash and zsh each have
 * characters that must be escaped before table text goes in.
 */
#include "optiondocs.h"

#include "helptext.h"
#include "optiontable.h"

#include <algorithm>
#include <cctype>

namespace {

// Capitals and underscores alone make a placeholder: DIR and N are, z0, -W and ^ are not. An empty
// word would pass too, so the caller has to sort it out first.
bool isPlaceholder(const QByteArray &word)
{
    return std::all_of(word.cbegin(), word.cend(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

// Syntax as roff: names and literal values bold, placeholders italic.
QByteArray roffSyntax(const QByteArray &syntax)
{
    QByteArray roff;
    QByteArray word;
    // Writes the collected word, if there is one, in its font and goes back to roman. It runs at
    // each character outside a word, so a font never spreads over brackets, bars or spaces. For
    // "-o DIR" the result is \fB\-o\fR \fIDIR\fR.
    const auto endWord = [&] {
        if (word.isEmpty())
            return;
        const QByteArray font = isPlaceholder(word) ? "\\fI" : "\\fB";
        roff += font + QByteArray(word).replace("-", "\\-") + "\\fR";
        word.clear();
    };
    for (const char c : syntax) {
        // A hyphen belongs to a word only at its start or inside one that began with a hyphen:
        // --output-type stays whole, while in FROM-TO the hyphen ends FROM and is written by
        // itself. In "[^]LIST" the brackets stay plain, ^ becomes bold and LIST italic.
        const bool inWord = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '^' || c == '@' || (c == '-' && (word.isEmpty() || word.startsWith('-')));
        if (inWord) {
            word += c;
            continue;
        }
        endWord();
        roff += c == '-' ? QByteArray("\\-") : QByteArray(1, c);
    }
    // The loop flushes a word only when a character outside it follows, so a word that ends the
    // syntax is still waiting here.
    endWord();
    return roff;
}

// A help paragraph as roff text.
QByteArray roffText(const QByteArray &text)
{
    // Backslashes are doubled first; the other way round, the backslashes that the hyphens gain
    // would be doubled as well.
    QByteArray roff = QByteArray(text).replace('\\', "\\\\").replace('-', "\\-");
    // A line starting with a dot or an apostrophe is a request to roff and would not be printed.
    // The zero-width \& in front makes it text.
    return roff.startsWith('.') || roff.startsWith('\'') ? "\\&" + roff : roff;
}

// Builds one tagged paragraph per description. Entries with empty help put their names above the
// text of the next entry that has help, so -i and -e come out as two tags over one paragraph.
QByteArray manOptions()
{
    QByteArray roff;
    // Carries over from one entry to the next whether the previous one still waits for its text.
    bool describedWithNext = false;
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        const QByteArray head = namesWithValue(entry);
        // .TP opens a new paragraph and takes the next line as its tag; .TQ adds a further tag to
        // the paragraph already open. The tag must therefore stay on one line.
        roff += describedWithNext ? ".TQ\n" : ".TP\n";
        roff += roffSyntax(head) + '\n';
        describedWithNext = *entry.help == '\0';
        // The man text goes in as it stands, since it is roff already. Only the help that stands
        // in for an empty man text is escaped.
        if (!describedWithNext)
            roff += (*entry.man ? QByteArray(entry.man) : roffText(entry.help)) + '\n';
    }
    return roff;
}

// Puts the usage items on one line of text and leaves the wrapping to roff. Each item brings the
// space that parts it from the next, the last one from FILE.
QByteArray manSynopsis()
{
    QByteArray roff = ".B ostrel-split\n";
    for (const QByteArray &item : usageItems())
        roff += roffSyntax(item) + ' ';
    return roff + "\\fIFILE\\fR...\n";
}

// "-o|--output", as a case pattern.
QByteArray casePattern(const OptionEntry &entry)
{
    // An entry with a single name has no ", " to replace and is a pattern as it is.
    return optionNames(entry).replace(", ", "|");
}

// A description in zsh's brackets: the help's first clause.
QByteArray zshDescription(const OptionEntry &entry)
{
    // Without help of its own an entry is described by the name of its value, so -i shows EXPR.
    QByteArray text = *entry.help ? QByteArray(entry.help) : QByteArray(entry.value);
    // Only a semicolon outside parentheses ends the clause. In the help of -O the one in "(z; zN:
    // ..." is at depth 1 and passed over, and the text is cut after "5 by default)".
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        depth += text.at(i) == '(' ? 1 : text.at(i) == ')' ? -1 : 0;
        if (text.at(i) == ';' && depth == 0) {
            text.truncate(i);
            break;
        }
    }
    // The description lands in a single-quoted word of the script, so a quote closes the word,
    // adds an escaped quote and opens it again. Brackets and colons are escaped because _arguments
    // reads them as the limits of a spec's parts.
    return text.replace('\'', "'\\''").replace('[', "\\[").replace(']', "\\]").replace(':', "\\:");
}

// Gives the ":message:action" part of an _arguments spec, with the value's name as the message: -o
// gets ":DIR:_files -/" and --index gets ":tbi|csi:(tbi csi)".
QByteArray zshAction(const OptionEntry &entry)
{
    // A bare colon in the value's name would end the message early.
    const QByteArray value = QByteArray(entry.value).replace(':', "\\:");
    switch (entry.complete) {
    case Complete::Nothing:
        // A single space as the action shows the message but offers no matches, for values that
        // cannot be listed.
        return ':' + value + ": ";
    case Complete::Words:
        return ':' + value + ":(" + entry.words + ')';
    case Complete::File:
        return ':' + value + ":_files";
    case Complete::Folder:
        return ':' + value + ":_files -/";
    }
    // Reached only if complete holds none of the enumerators above.
    return QByteArray();
}

// Help text as Markdown shows it as it stands.
QByteArray markdownText(const QByteArray &text)
{
    QByteArray escaped;
    for (const char c : text) {
        // Characters that Markdown could take for markup get a backslash, so N_ALT becomes N\_ALT.
        if (QByteArray("\\`*_<[]").contains(c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// What the table says of an entry's value and exclusions, as sentences.
QByteArray markdownRules(const OptionEntry &entry)
{
    // The examples use the short name where there is one, as in `-O`VALUE.
    const QByteArray name = *entry.shortName ? entry.shortName : entry.longName;
    QByteArray rules;
    if (entry.joins == Joins::OrApart)
        rules += "The value may be joined to `" + name + "` too (`" + name + "`VALUE). ";
    // For -W this tells of three spellings: -WVALUE, -W=VALUE and --write-index=VALUE.
    if (entry.joins == Joins::Only)
        rules += "The value is optional and taken only joined to the option (`" + name + "`VALUE, `" + name
            + "=`VALUE, `" + entry.longName + "=`VALUE). ";
    QList<QByteArray> others;
    // An entry that excludes itself may be given once only. The test compares addresses, which
    // works because both sides point into optionTable; a copy of an entry passed to this function
    // would never match itself. For -s, with "-s -S -G", the result is the once-only sentence and
    // then one naming -S and -G.
    for (const OptionEntry *excluded : excludedEntries(entry)) {
        if (excluded == &entry)
            rules += "Given once at most. ";
        else
            others.append('`' + optionNames(*excluded) + '`');
    }
    if (!others.isEmpty())
        rules += "Not taken with " + others.join(" or ") + ". ";
    // Each sentence ends in a space to part it from the next; the last one's goes here. An entry
    // without rules gives an empty array, which the caller skips.
    return rules.trimmed();
}

// Writes a section per description: heading, help, then details and rules where there are any.
// Help is escaped, while details go in as the Markdown they are.
QByteArray markdownOptions()
{
    QByteArray text;
    // Collects the names of entries without help until one with help arrives, so -i and -e share a
    // heading. From the earlier entries only the names are used, not their details or rules, so
    // what matters for both has to be in the entry that has the help.
    QList<QByteArray> heads;
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        heads.append('`' + namesWithValue(entry) + '`');
        if (!*entry.help)
            continue;
        QByteArray help = markdownText(entry.help);
        // Help begins in lower case and has no final full stop in the table; both are made good
        // here. The array cannot be empty, as entries without help were skipped above. The cast is
        // needed because toupper is undefined for negative char values.
        help[0] = char(std::toupper(static_cast<unsigned char>(help.at(0))));
        text += "### " + heads.join(", ") + "\n\n" + help + ".\n\n";
        heads.clear();
        for (const QByteArray &paragraph : {QByteArray(entry.details), markdownRules(entry)}) {
            if (!paragraph.isEmpty())
                text += paragraph + "\n\n";
        }
    }
    // Each paragraph ends with a blank line; dropping one newline lets the text end with a single
    // one.
    text.chop(1);
    return text;
}

// The usage line's items after "ostrel-split", wrapped under the first.
QByteArray markdownSynopsis()
{
    constexpr int width = 78;
    // Thirteen spaces, the length of the command's name and the space after it, so that wrapped
    // items start under the first.
    const QByteArray indent(qstrlen("ostrel-split "), ' ');
    QByteArray synopsis = "ostrel-split";
    qsizetype column = synopsis.size();
    // FILE... is appended as an item so that it is wrapped like the others.
    const QList<QByteArray> items = usageItems() << QByteArray("FILE...");
    for (const QByteArray &item : items) {
        // The 1 is the space before the item. From the starting column 12 an item of 65 characters
        // just fits, as 12 + 1 + 65 is 78; one of 66 goes to a new line. Items are never split, so
        // a longer one runs past the width on a line of its own.
        if (column + 1 + item.size() > width) {
            synopsis += '\n' + indent + item;
            column = indent.size() + item.size();
        } else {
            synopsis += ' ' + item;
            column += 1 + item.size();
        }
    }
    return synopsis + '\n';
}

} // namespace

QByteArray optionsMarkdown(const QByteArray &pageTemplate)
{
    // The marker is replaced together with its newline, and the inserted text brings its own. A
    // marker not directly followed by a newline stays in the page, and a template without markers
    // comes back unchanged. The options are filled in second, so the synopsis must not contain
    // their marker.
    return QByteArray(pageTemplate).replace("@SYNOPSIS@\n", markdownSynopsis()).replace("@OPTIONS@\n", markdownOptions());
}

QByteArray manPage(const QByteArray &pageTemplate)
{
    // The argument is copied because replace() edits in place; the caller's template stays as it
    // was.
    return QByteArray(pageTemplate).replace("@SYNOPSIS@\n", manSynopsis()).replace("@OPTIONS@\n", manOptions());
}

// The script first looks at the word before the cursor: if it is an option that takes a value,
// only that value is completed. Otherwise a word that starts with a hyphen is completed from the
// option names, and any other as a file.
QByteArray bashCompletion()
{
    QByteArray script = "# bash completion for ostrel-split, made from its option table\n"
                        "_ostrel_split()\n"
                        "{\n"
                        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                        "    case $prev in\n";
    // Gathers the names of all entries, including those without a value, so it has to be filled
    // before the loop's continue.
    QByteArray names;
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        names += ' ' + casePattern(entry).replace('|', ' ');
        // An optional value is in the option's own word, never the next.
        if (!*entry.value || hasOptionalValue(entry))
            continue;
        // Opens a branch such as "-o|--output)"; each case below has to end it with ";;".
        script += "    " + casePattern(entry) + ")\n        ";
        switch (entry.complete) {
        case Complete::Nothing:
            // Returning without matches keeps the script from offering file names for a value such
            // as a sample list.
            script += "return ;;\n";
            break;
        case Complete::Words:
            // The words stand between single quotes in the script, so the table's words must not
            // contain one.
            script += "COMPREPLY=($(compgen -W '" + QByteArray(entry.words) + "' -- \"$cur\")); return ;;\n";
            break;
        case Complete::File:
            script += "COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
            break;
        case Complete::Folder:
            script += "COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
            break;
        }
    }
    // names.mid(1) drops the space in front of the first name. Options without a value, and -W
    // with its optional one, have no branch above, so the word after them is completed here as an
    // option or a file.
    script += "    esac\n"
              "    if [[ $cur == -* ]]; then\n"
              "        COMPREPLY=($(compgen -W '" + names.mid(1) + "' -- \"$cur\"))\n"
              "    else\n"
              "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
              "    fi\n"
              "}\n"
              "complete -o filenames -F _ostrel_split ostrel-split\n";
    return script;
}

// Writes a single _arguments call with one spec per entry, held together by a backslash at the end
// of each line.
QByteArray zshCompletion()
{
    // "#compdef" has to be the first line, since zsh's completion system looks there for the
    // command the file serves. With -s one-letter options may be stacked in one word, and with -S
    // nothing after "--" is completed as an option.
    QByteArray script = "#compdef ostrel-split\n"
                        "# zsh completion for ostrel-split, made from its option table\n"
                        "_arguments -s -S \\\n";
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry &entry = optionTable[i];
        // An action makes _arguments expect a value in the next word. For -W that word is a FILE,
        // so an optional value gets no action and the option is offered as if it took none.
        const QByteArray action = *entry.value && !hasOptionalValue(entry) ? zshAction(entry) : QByteArray();
        const QByteArray described = '[' + zshDescription(entry) + ']' + action;
        // With two names the spec starts '(-o --output)'{-o,--output}'[...'. The braces stand
        // outside the quotes so that the shell expands them into one spec per name, and the list
        // in parentheses stops both names from being offered once either is given. An entry with
        // one name, such as -q or --index, needs neither.
        if (*entry.shortName && *entry.longName) {
            script += "    '(" + QByteArray(entry.shortName) + ' ' + entry.longName + ")'{" + entry.shortName + ','
                + entry.longName + "}'" + described + "' \\\n";
        } else {
            script += "    '" + QByteArray(*entry.shortName ? entry.shortName : entry.longName) + described + "' \\\n";
        }
    }
    // The last spec completes the remaining arguments as files. It has no backslash after it,
    // which ends the command.
    return script + "    '*:FILE:_files'\n";
}
