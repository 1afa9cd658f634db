// Writes the documents made from the option table, at build time:
//   ostrel-split-docs man|markdown TEMPLATE OUT | bash OUT | zsh OUT

#include "optiondocs.h"

#include <QFile>

#include <cstdio>

namespace {

bool writeFile(const char *path, const QByteArray &text)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray what = argc > 1 ? argv[1] : "";
    if ((what == "man" || what == "markdown") && argc == 4) {
        QFile pageTemplate(QFile::decodeName(argv[2]));
        if (!pageTemplate.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray text = pageTemplate.readAll();
        return writeFile(argv[3], what == "man" ? manPage(text) : optionsMarkdown(text)) ? 0 : 1;
    }
    if ((what == "bash" || what == "zsh") && argc == 3)
        return writeFile(argv[2], what == "bash" ? bashCompletion() : zshCompletion()) ? 0 : 1;
    std::fputs("usage: ostrel-split-docs man|markdown TEMPLATE OUT | bash OUT | zsh OUT\n", stderr);
    return 2;
}
