#pragma once
// The program's rich edit: a text control holding paragraphs with indents and tab stops and runs
// of formatted text, with the caret's line and column, events after the user scrolls with a scroll
// bar, and the line-list access the report writers use. It reads and writes plain text
// (Windows-1252, CR LF) or RTF; which one is the PlainText mode, as on the platform the program
// was designed for.
#include <QStringList>
#include <QTextEdit>
#include <functional>

#include "platform/Colors.h"

class TZVRichEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit TZVRichEdit(QWidget* Parent = nullptr);

  // Raised after the user has scrolled with the vertical (horizontal) scroll bar; never for the
  // keyboard, the mouse wheel or program calls.
  std::function<void(QObject* Sender)> OnVScroll;
  std::function<void(QObject* Sender)> OnHScroll;

  // Displayed line (from 0) holding the selection start, and the selection start's distance from
  // the first character of that line.
  int GetCaretLine() const;
  int GetCaretColumn() const;

  // Pixels per inch of the screen; the unit of the paragraph lengths below is the point.
  static int ScreenPixelsPerInch();

  // -- Document access. Lines are the paragraphs; a final empty paragraph is no line, so the text
  //    "a\nb\n" has the lines "a" and "b" (and writing those lines gives that text back).
  QStringList Lines() const;
  void SetLines(const QStringList& Lines);   // replaces the text
  void AddLines(const QStringList& Lines);   // appends
  void AddLine(const QString& Line);
  QString Text() const;                      // paragraphs joined by "\n"
  void SetText(const QString& Text);
  QString SelText() const;                   // the selection, paragraphs joined by "\n"
  void Clear();                              // keeps the first paragraph's indents
  // What the writers above put in counts as a modification; the owner clears the flag after a
  // load or a save.
  bool Modified() const;
  void SetModified(bool Value);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool Value);              // the user may still select and copy

  // -- Font: the control's font and its colour (text without a colour of its own).
  TColor FontColor() const { return m_fontColor; }
  void SetFontColor(TColor Color);

  // -- Paragraph attributes of the paragraphs the selection touches, in points.
  void SetParagraphIndents(int FirstIndent, int LeftIndent);
  void SetParagraphTabs(const QList<int>& Positions);
  // Keeps the first selected paragraph's first Count tab stops on all selected paragraphs.
  void SetParagraphTabCount(int Count);
  int ParagraphFirstIndent(int Block) const;
  int ParagraphLeftIndent(int Block) const;
  QList<int> ParagraphTabs(int Block) const;

  // -- Files. Plain-text mode reads and writes Windows-1252 lines with CR LF; rich mode writes RTF
  //    and reads RTF (a file that is not RTF is read as plain text). The text is replaced only
  //    when the whole file could be read; Error holds the reason otherwise.
  bool PlainText() const { return m_plainText; }
  void SetPlainText(bool Value) { m_plainText = Value; }
  // Whether the memory left holds a text of Chars characters in Paragraphs paragraphs put into the
  // control (a text control cannot be left half filled, so a text is refused before it goes in);
  // false with the reason in Error.
  static bool RoomForText(qint64 Chars, qint64 Paragraphs, QString* Error = nullptr);
  // The memory a text of Chars characters in Paragraphs paragraphs takes once in the control and
  // laid out, as RoomForText judges it.
  static qint64 TextNeedBytes(qint64 Chars, qint64 Paragraphs);
  bool LoadFromFile(const QString& FileName, QString& Error);
  // With Backup, the file's previous contents are kept as its "~" backup (WriteTextLines).
  bool SaveToFile(const QString& FileName, QString& Error, bool Backup = false);

 private:
  // Runs Change on the format of every paragraph the selection touches, as one undo step.
  void ChangeSelectedParagraphs(const std::function<void(QTextBlockFormat&)>& Change);
  void ScrollAction(bool Vertical, int Action);
  qreal Px(int Points) const;
  int Points(qreal Px) const;

  TColor m_fontColor = clWindowText;
  bool m_plainText = true;
};
