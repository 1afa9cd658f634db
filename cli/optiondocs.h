#ifndef OPTIONDOCS_H
#define OPTIONDOCS_H

// The documents made from the option table at build time: the man page's
// synopsis and OPTIONS, docs/options.md, and the bash and zsh completions.

#include <QByteArray>

// The template with its lines "@SYNOPSIS@" and "@OPTIONS@" replaced.
QByteArray manPage(const QByteArray &pageTemplate);
// The template with its lines "@SYNOPSIS@" and "@OPTIONS@" replaced by the
// usage and each option's help, details and rules, Markdown.
QByteArray optionsMarkdown(const QByteArray &pageTemplate);
QByteArray bashCompletion();
QByteArray zshCompletion();

#endif // OPTIONDOCS_H
