#pragma once

#include <QString>
#include <QTextOption>

// How the editor wraps a text. Long lines wrap at word boundaries, and a word longer than a
// line is broken anywhere. Qt's word-boundary wrapping, though, searches the rest of an
// unbroken run for a break on every line it lays out, so a run of a million characters took
// most of a minute. A text with a run longer than any line could show is therefore wrapped
// anywhere: that run breaks where it did before, and only the rest of the text wraps otherwise.
QTextOption::WrapMode EditorWrapMode(const QString& text);
