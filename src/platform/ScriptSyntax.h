#pragma once
// Syntax colouring for the script language. The scanner is tolerant: any text, however
// malformed, gives spans; an unterminated comment or string runs to the end of the text (of the
// line, for a string). The writer puts exactly the characters of the text into the document,
// only formatted, so that character offsets keep their meaning.
#include <QString>
#include <vector>

class QTextDocument;

enum TScriptSyntaxKind { syPlain, syKeyword, syComment, syString, syNumber };

struct TScriptSyntaxSpan {
  int Start = 0;   // character offset from 0
  int Length = 0;
  TScriptSyntaxKind Kind = syPlain;
};

// The keyword, comment, string and number spans of Text, in order and not overlapping; all
// other characters are plain.
std::vector<TScriptSyntaxSpan> ScanScriptSyntax(const QString& Text);

// Replaces Document's content by Text ("\n" between lines) coloured by syntax. Plain text
// carries no format of its own, so it shows in the control's font and colour.
void WriteScriptSyntax(QTextDocument& Document, const QString& Text);
