#pragma once
// Rich text format for the program's text controls. The writer stores what those controls hold:
// paragraphs with first-line, left and right indents, alignment and tab stops, and runs of text
// with font name, size, colour, bold, italic, underline and strike-out. The reader takes RTF from
// any program; its input comes from outside, so it never fails on malformed text: it bounds the
// group nesting, skips destinations it does not know, stops at the end of the input wherever that
// falls, and refuses input above a size cap.
//
// Lengths in the document (indents, tab positions) are in the document's pixels, DocDpi of them to
// the inch; RTF stores twips (1/1440 inch).
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextFormat>
#include <QTextOption>

class QTextDocument;

// Largest RTF input the reader accepts.
constexpr qint64 RtfMaxBytes = qint64(16) << 20;
// Groups nested deeper than this are read past without their content.
constexpr int RtfMaxGroupDepth = 256;
// Tab stops kept per paragraph.
constexpr int RtfMaxTabs = 256;

// True when Bytes begin, after blanks and line ends, with "{\rtf".
bool IsRtf(const QByteArray& Bytes);

// A paragraph's tab positions measured from its left edge, as RTF and the report tables measure
// them. Qt lays them out from the start of the first line, after the first-line indent, and the
// document holds them in that form; these convert at the edge.
QList<QTextOption::Tab> AbsoluteTabs(const QTextBlockFormat& Format);
void SetAbsoluteTabs(QTextBlockFormat& Format, QList<QTextOption::Tab> Tabs);

// The document as RTF (Windows-1252 text, other characters as \uN). Text without a colour of its
// own is written in DefaultColor; text without a font of its own in the document's default font.
QByteArray WriteRtf(const QTextDocument& Document, qreal DocDpi, const QColor& DefaultColor);

// Replaces the content of Document by the RTF in Bytes. False, with Document unchanged, only when
// Bytes is larger than RtfMaxBytes.
bool ReadRtf(const QByteArray& Bytes, QTextDocument& Document, qreal DocDpi, QString* Error = nullptr);
