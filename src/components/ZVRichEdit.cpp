#include "components/ZVRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/MemoryInfo.h"
#include "platform/Rtf.h"
#include "platform/TextCodec.h"

TZVRichEdit::TZVRichEdit(QWidget* Parent) : QTextEdit(Parent) {
  setAcceptRichText(false);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { ScrollAction(true, a); });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { ScrollAction(false, a); });
}

void TZVRichEdit::ScrollAction(bool Vertical, int Action) {
  const QScrollBar* bar = Vertical ? verticalScrollBar() : horizontalScrollBar();
  // The wheel moves the slider too, but without holding it: that is not a scroll-bar scroll.
  if (Action == QAbstractSlider::SliderMove && !bar->isSliderDown()) return;
  // The action is reported before the bar applies it: raise the event once it has.
  QMetaObject::invokeMethod(
      this,
      [this, Vertical] {
        const auto& ev = Vertical ? OnVScroll : OnHScroll;
        if (ev) ev(this);
      },
      Qt::QueuedConnection);
}

int TZVRichEdit::ScreenPixelsPerInch() {
  const QScreen* s = QGuiApplication::primaryScreen();
  const int dpi = s ? qRound(s->logicalDotsPerInchY()) : 96;
  return dpi > 0 ? dpi : 96;
}

qreal TZVRichEdit::Px(int Points) const { return Points * qreal(ScreenPixelsPerInch()) / 72.0; }

int TZVRichEdit::Points(qreal Px) const { return qRound(Px * 72.0 / ScreenPixelsPerInch()); }

namespace {
// The paragraph and the laid-out line of the selection's start; the line is invalid where the
// paragraph has no layout.
struct TCaretPlace {
  int Pos = 0;
  QTextBlock Block;
  QTextLine Line;
};

TCaretPlace CaretPlace(const QTextEdit& Edit) {
  TCaretPlace p;
  p.Pos = Edit.textCursor().selectionStart();
  p.Block = Edit.document()->findBlock(p.Pos);
  if (!p.Block.isValid()) return p;
  // Lays the text out up to this paragraph, so that the line counts before it are known.
  Edit.document()->documentLayout()->blockBoundingRect(p.Block);
  if (const QTextLayout* layout = p.Block.layout()) p.Line = layout->lineForTextPosition(p.Pos - p.Block.position());
  return p;
}
}  // namespace

int TZVRichEdit::GetCaretLine() const {
  const TCaretPlace p = CaretPlace(*this);
  if (!p.Block.isValid()) return 0;
  int n = p.Line.isValid() ? p.Line.lineNumber() : 0;
  for (QTextBlock b = document()->begin(); b.isValid() && b != p.Block; b = b.next())
    n += b.layout() ? std::max(b.layout()->lineCount(), 1) : 1;
  return n;
}

int TZVRichEdit::GetCaretColumn() const {
  const TCaretPlace p = CaretPlace(*this);
  if (!p.Block.isValid()) return 0;
  return p.Pos - p.Block.position() - (p.Line.isValid() ? p.Line.textStart() : 0);
}

QString TZVRichEdit::Text() const {
  QString s = document()->toRawText();
  for (QChar& c : s)
    if (c.unicode() == 0x2029 || c.unicode() == 0x2028) c = QLatin1Char('\n');
  return s;
}

QStringList TZVRichEdit::Lines() const { return SplitLines(Text()); }

void TZVRichEdit::SetText(const QString& Text) {
  QTextCursor c(document());
  c.select(QTextCursor::Document);
  // Without a character format of their own, written texts take the control's font.
  c.insertText(Text, QTextCharFormat());
  SetModified(true);
}

void TZVRichEdit::SetLines(const QStringList& Lines) {
  QString s;
  for (const QString& l : Lines) {
    s += l;
    s += QLatin1Char('\n');
  }
  SetText(s);
}

void TZVRichEdit::AddLines(const QStringList& Lines) {
  QString s;
  if (!document()->lastBlock().text().isEmpty()) s += QLatin1Char('\n');
  for (const QString& l : Lines) {
    s += l;
    s += QLatin1Char('\n');
  }
  QTextCursor c(document());
  c.movePosition(QTextCursor::End);
  c.insertText(s, QTextCharFormat());
  SetModified(true);
}

void TZVRichEdit::AddLine(const QString& Line) { AddLines(QStringList{Line}); }

QString TZVRichEdit::SelText() const {
  QString s = textCursor().selectedText();
  for (QChar& c : s)
    if (c.unicode() == 0x2029 || c.unicode() == 0x2028) c = QLatin1Char('\n');
  return s;
}

void TZVRichEdit::Clear() {
  const QTextBlockFormat old = document()->begin().blockFormat();
  QTextBlockFormat first;
  first.setTextIndent(old.textIndent());
  first.setLeftMargin(old.leftMargin());
  first.setRightMargin(old.rightMargin());
  clear();
  const bool undo = document()->isUndoRedoEnabled();
  document()->setUndoRedoEnabled(false);
  QTextCursor(document()).setBlockFormat(first);
  document()->setUndoRedoEnabled(undo);
}

bool TZVRichEdit::Modified() const { return document()->isModified(); }

void TZVRichEdit::SetModified(bool Value) { document()->setModified(Value); }

void TZVRichEdit::SetReadOnly(bool Value) {
  setReadOnly(Value);
  if (Value) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TZVRichEdit::SetFontColor(TColor Color) {
  m_fontColor = Color;
  QPalette p = palette();
  p.setColor(QPalette::Text, ToQColor(Color));
  setPalette(p);
}

void TZVRichEdit::ChangeSelectedParagraphs(const std::function<void(QTextBlockFormat&)>& Change) {
  const QTextCursor sel = textCursor();
  const QTextBlock last = document()->findBlock(sel.selectionEnd());
  QTextCursor c(document());
  c.beginEditBlock();
  for (QTextBlock b = document()->findBlock(sel.selectionStart()); b.isValid(); b = b.next()) {
    QTextBlockFormat f = b.blockFormat();
    Change(f);
    c.setPosition(b.position());
    c.setBlockFormat(f);
    if (b == last) break;
  }
  c.endEditBlock();
}

void TZVRichEdit::SetParagraphIndents(int FirstIndent, int LeftIndent) {
  ChangeSelectedParagraphs([&](QTextBlockFormat& f) {
    const QList<QTextOption::Tab> tabs = AbsoluteTabs(f);
    f.setTextIndent(Px(FirstIndent));
    f.setLeftMargin(Px(LeftIndent));
    SetAbsoluteTabs(f, tabs);
  });
}

void TZVRichEdit::SetParagraphTabs(const QList<int>& Positions) {
  QList<QTextOption::Tab> tabs;
  for (const int p : Positions) tabs.append(QTextOption::Tab(Px(p), QTextOption::LeftTab));
  ChangeSelectedParagraphs([&](QTextBlockFormat& f) { SetAbsoluteTabs(f, tabs); });
}

void TZVRichEdit::SetParagraphTabCount(int Count) {
  QList<QTextOption::Tab> tabs = AbsoluteTabs(document()->findBlock(textCursor().selectionStart()).blockFormat());
  if (Count < tabs.size()) tabs.resize(std::max(Count, 0));
  ChangeSelectedParagraphs([&](QTextBlockFormat& f) { SetAbsoluteTabs(f, tabs); });
}

int TZVRichEdit::ParagraphFirstIndent(int Block) const {
  return Points(document()->findBlockByNumber(Block).blockFormat().textIndent());
}

int TZVRichEdit::ParagraphLeftIndent(int Block) const {
  return Points(document()->findBlockByNumber(Block).blockFormat().leftMargin());
}

QList<int> TZVRichEdit::ParagraphTabs(int Block) const {
  QList<int> out;
  for (const QTextOption::Tab& t : AbsoluteTabs(document()->findBlockByNumber(Block).blockFormat()))
    out.append(Points(t.position));
  return out;
}

qint64 TZVRichEdit::TextNeedBytes(qint64 Chars, qint64 Paragraphs) {
  // Measured once laid out, whatever ends the lines: some 7.3 bytes a character (the text handed
  // in, the one joined from its lines, the document's own and its layout's lines) and 750 a
  // paragraph (its block, format and layout). Counted as 8 and 900, with a few megabytes for the
  // window to go on, the estimate stays above the peak by a tenth at least and at most half again
  // (ZVRichEditLoad.EstimateCoversThePeakOnEveryLineEnd).
  return 8 * Chars + 900 * Paragraphs + (qint64(4) << 20);
}

bool TZVRichEdit::RoomForText(qint64 Chars, qint64 Paragraphs, QString* Error) {
  const qint64 need = TextNeedBytes(Chars, Paragraphs);
  const qint64 room = AvailableMemoryBytes();
  if (need <= room) return true;
  if (Error)
    *Error = QStringLiteral("Not enough memory to open the file: its text needs about %1, and %2 are free.")
                 .arg(MegabytesText(need), MegabytesText(room));
  return false;
}

bool TZVRichEdit::LoadFromFile(const QString& FileName, QString& Error) {
  QStringList lines;
  QByteArray rtf;
  if (m_plainText) {
    if (!ReadTextLines(FileName, lines, &Error)) return false;
  } else {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
      Error = f.errorString();
      return false;
    }
    if (f.size() > RtfMaxBytes) {
      Error = QStringLiteral("File is too large.");
      return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
      Error = f.errorString();
      return false;
    }
    if (IsRtf(bytes)) rtf = bytes;
    else lines = SplitLines(DecodeWin1252(bytes));
  }
  // The text control cannot be left half filled: a text the memory cannot hold (its characters a
  // few times over, and a block with its layout for each paragraph) is refused while the old one
  // is still there.
  qint64 chars = rtf.size();
  for (const QString& l : lines) chars += l.size() + 1;
  if (!RoomForText(chars, rtf.isEmpty() ? lines.size() : rtf.count('\n') + 1, &Error)) return false;
  Clear();
  if (!rtf.isEmpty()) {
    ReadRtf(rtf, *document(), ScreenPixelsPerInch(), &Error);
  } else {
    SetLines(lines);
  }
  document()->clearUndoRedoStacks();
  moveCursor(QTextCursor::Start);
  return true;
}

bool TZVRichEdit::SaveToFile(const QString& FileName, QString& Error, bool Backup) {
  if (m_plainText) return WriteTextLines(FileName, Lines(), &Error, Backup);
  return WriteFileAtomic(FileName, WriteRtf(*document(), ScreenPixelsPerInch(), ToQColor(m_fontColor)), &Error,
                         Backup);
}
