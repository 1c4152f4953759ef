/*
 * Runs the TextPad: a main window around one rich-text editor, with File, Edit and Options menus,
 * a tool bar and a popup menu. The document frame base owns open, save and new, while this class
 * supplies the caption, the clearing and the backup preference. The text font and colour are read
 * from the settings file at creation and written back at destruction. Tab stops for tables only
 * widen between two clears of the document. Whether each command is enabled is recomputed from
 * EditorState when a menu opens, before a Ctrl or Delete shortcut acts, and whenever the text,
 * selection or clipboard changes while the window is visible.
 */
#include "datawindow/VXTxt.h"
#include "platform/ToolImages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <new>

#include "components/ProgramPlacements.h"
#include "platform/AppPaths.h"
#include "platform/FormFont.h"
#include "platform/IniFile.h"
#include "platform/MathUtil.h"
#include "platform/Printer.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

// Cleared by the destructor only while it still points at the instance being destroyed.
TVX_Txt* VX_Txt = nullptr;

namespace {

const QString kUntitled = QStringLiteral("Untitled");
const QString kSection = QStringLiteral("VX_Txt");
// LightenColor($BAF0F8, 60): the background while the text is read-only.
constexpr TColor kReadOnlyColor = RGB(252, 249, 227);
// The largest point size accepted from the settings file; anything outside 1..kMaxFontSize falls
// back to the current size.
constexpr int kMaxFontSize = 1638;
constexpr qint64 kMaxTabPoints = 838860;  // the widest tab position a paragraph can hold

enum { hcTextPad = 1050, hcOptions = 4116 };

// Empty means the program's own settings file is used.
QString g_settingsFileName;

// Point size of a font set in points or in pixels.
int FontPointSize(const QFont& Font) {
  // A pixel size is converted at the screen's resolution: 16 px at 96 ppi gives 16 * 72 / 96 = 12
  // pt; a font with neither size gives 8.
  if (Font.pointSize() > 0) return Font.pointSize();
  if (Font.pixelSize() > 0) return RoundInt(Font.pixelSize() * 72.0 / TZVRichEdit::ScreenPixelsPerInch());
  return 8;
}

}  // namespace

void TVX_Txt::SetSettingsFileName(const QString& FileName) { g_settingsFileName = FileName; }

QString TVX_Txt::SettingsFileName() {
  return g_settingsFileName.isEmpty() ? ::SettingsFileName() : g_settingsFileName;
}

TVX_Txt::TVX_Txt(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("VX_Txt"));
  // Components come first: FormCreate hands TxtRichEdit to the document frame and needs the window
  // for its placement.
  CreateComponents();
  FormCreate();
}

TVX_Txt::~TVX_Txt() {
  FormDestroy();
  if (VX_Txt == this) VX_Txt = nullptr;
}

void TVX_Txt::CreateComponents() {
  TxtRichEdit = new TZVRichEdit(this);
  TxtRichEdit->setObjectName(QStringLiteral("TxtRichEdit"));
  TxtRichEdit->setLineWrapMode(QTextEdit::NoWrap);
  TxtRichEdit->setTabChangesFocus(false);
  TxtRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  TxtRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  TxtRichEdit->setProperty("HelpContext", int(hcTextPad));
  // The filter lets eventFilter see shortcut keys before the editor handles them.
  TxtRichEdit->installEventFilter(this);
  setCentralWidget(TxtRichEdit);

  // Menus. Their rules run when a menu opens and, through the text control's shortcut check,
  // before a shortcut acts.
  const TFileEditHandlers handlers = FileEditHandlersOf(this);
  CreateFileEditMenus(this, handlers);
  Options1 = menuBar()->addMenu(QStringLiteral("&Options"));
  Font1 = Options1->addAction(QStringLiteral("Font..."));
  ReadOnly1 = Options1->addAction(QStringLiteral("&Read Only"));
  WordWrap1 = Options1->addAction(QStringLiteral("Wrap Lines"));
  Options1->addSeparator();
  HideToolbar1 = Options1->addAction(QStringLiteral("&Hide Toolbar"));
  // Their checks are also reset from the real editor and tool-bar state each time UpdateMenus
  // runs.
  for (QAction* a : {ReadOnly1, WordWrap1, HideToolbar1}) a->setCheckable(true);
  Options1->setProperty("HelpContext", int(hcOptions));
  for (QMenu* m : {File1, Edit1, Options1}) {
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateMenus(); });
    // Filtered so that the help key pressed in an open menu is taken by MenuHelpKey.
    m->installEventFilter(this);
  }
  auto* help = new QAction(this);
  help->setShortcut(QKeySequence(Qt::Key_F1));
  connect(help, &QAction::triggered, this, [] { UiServices().HelpContext(hcTextPad); });
  addAction(help);
  ConnectCommand(
      Font1, this, [this] { Font1Click(Font1); }, {}, DocumentState());
  ConnectCommand(
      ReadOnly1, this, [this] { ReadOnly1Click(ReadOnly1); }, {}, DocumentState());
  ConnectCommand(
      WordWrap1, this, [this] { WordWrap1Click(WordWrap1); }, {}, DocumentState());
  ConnectCommand(
      HideToolbar1, this, [this] { HideToolbar1Click(HideToolbar1); }, {}, DocumentState());

  TXTToolBarStandard = AddEditorToolBar(this, QStringLiteral("Standard"), QStringLiteral("TXTToolBarStandard"));
  setContextMenuPolicy(Qt::NoContextMenu);
  std::tie(TxEButtonNew, TxEButtonOpen, TxEButtonSave, TxEButtonPrint, TxEButtonUndo, TxEButtonCut, TxEButtonCopy,
           TxEButtonPaste) = AddStandardButtons(this, TXTToolBarStandard, handlers, QStringLiteral("Print..."));

  TxtPopupMenu1 = CreateEditPopup(this, TxtRichEdit, handlers);
  connect(TxtPopupMenu1, &QMenu::aboutToShow, this, [this] { TxtPopupMenu1Popup(TxtPopupMenu1); });

  // Qt has no idle time: the tool-bar states follow the text, the selection and the clipboard.
  auto refresh = [this] {
    // Skipped while hidden; showEvent brings the buttons up to date when the window appears.
    if (isVisible()) UpdateToolbar();
  };
  connect(TxtRichEdit, &QTextEdit::textChanged, this, refresh);
  FollowEditState(this, TxtRichEdit, refresh);
}

void TVX_Txt::FormCreate() {
  SetFormFont(this);
  TTextDocumentKind kind;
  kind.Untitled = kUntitled;
  kind.ChangedQuestion = QStringLiteral("TextPad file \"%1\" has changed.\r\n\r\nSave modifications?");
  kind.Noun = QStringLiteral("TextPad file");
  kind.OpenFilter = QStringLiteral(
      "All known types (*.txt, *.rtf, *.vxp, *.tsv, *.csv)|*.txt;*.rtf;*.vxp;*.tsv;*.csv|"
      "Text, unformatted  (*.txt, *.vxp, *.tsv, *.csv)|*.txt;*.vxp;*.tsv;*.csv|"
      "Rich text format (*.rtf)|*.rtf|All files (*.*)|*.*");
  kind.SaveFilter = QStringLiteral("Text, unformatted (*.txt)|*.txt|Rich text format (*.rtf)|*.rtf");
  kind.DefaultExt = QStringLiteral("txt");
  SetDocument(TxtRichEdit, kind);
  SetDocumentCaption();
  ZVFormPlacementTxtPad = CreateProgramPlacement(this, ppTxtPad);
  ZVFormPlacementTxtPad->SetSaveName(SettingsFileName());
  ZVFormPlacementTxtPad->Loaded();
  LoadFontSettings();
  // The first-line indent is one character width in points: FCharWidth 8 px at 96 ppi gives 6 pt.
  // It must follow LoadFontSettings, which measures FCharWidth.
  TxtRichEdit->SetParagraphIndents(FCharWidth * 72 / TZVRichEdit::ScreenPixelsPerInch(), 0);
  // Setting up the document leaves nothing to undo and no modification, so a fresh TextPad does
  // not ask to be saved.
  TxtRichEdit->document()->clearUndoRedoStacks();
  TxtRichEdit->SetModified(false);
}

void TVX_Txt::FormDestroy() {
  SaveFontSettings();
  // The placement writes the window's place itself as the window is destroyed.
}

void TVX_Txt::LoadFontSettings() {
  const TIniFile ini(SettingsFileName());
  const QFont current = TxtRichEdit->font();
  const QString name = ini.ReadString(kSection, QStringLiteral("TextPadFontName"), current.family()).trimmed();
  int size = ini.ReadInteger(kSection, QStringLiteral("TextPadFontSize"), FontPointSize(current));
  // A stored size outside 1..kMaxFontSize is ignored and the current font's size kept.
  if (size < 1 || size > kMaxFontSize) size = FontPointSize(current);
  const TColor color = ini.ReadColor(kSection, QStringLiteral("TextPadFontColor"), TxtRichEdit->FontColor());
  QFont f = current;
  // An empty stored name keeps the current family.
  if (!name.isEmpty()) f.setFamily(name);
  f.setPointSize(size);
  TxtRichEdit->setFont(f);
  TxtRichEdit->SetFontColor(color);
  // Tab stops and indents are derived from this width, so it is measured again after every font
  // change.
  FCharWidth = MeasureCharWidth();
}

void TVX_Txt::SaveFontSettings() {
  TIniFile ini(SettingsFileName());
  const QFont f = TxtRichEdit->font();
  ini.WriteString(kSection, QStringLiteral("TextPadFontName"), f.family());
  ini.WriteInteger(kSection, QStringLiteral("TextPadFontSize"), FontPointSize(f));
  ini.WriteColor(kSection, QStringLiteral("TextPadFontColor"), TxtRichEdit->FontColor());
  ini.UpdateFile();
}

int TVX_Txt::MeasureCharWidth() {
  // The mean advance of the ten digits, truncated: 75 px of digits gives 7.
  return QFontMetrics(TxtRichEdit->font()).horizontalAdvance(QStringLiteral("0123456789")) / 10;
}

void TVX_Txt::SetTabStops(int TabCount, int ColWidthChars) {
  // Integer arithmetic in points, truncating, as the report tables were laid out for.
  const qint64 ppi = TZVRichEdit::ScreenPixelsPerInch();
  // Both maxima only grow until ClearDocument resets them, so a narrower table written later keeps
  // the wider earlier stops.
  FMaxColWidth = std::max(FMaxColWidth, ColWidthChars);
  // Stop spacing in points: FMaxColWidth 12 and FCharWidth 7 at 96 ppi give 12 * 7 * 72 / 96 = 63;
  // the indent below is 7 * 72 / 96 = 5.
  const qint64 step = qint64(FMaxColWidth) * FCharWidth * 72 / ppi;
  const int indent = static_cast<int>(qint64(FCharWidth) * 72 / ppi);
  // Laying out tab stops is no change of the text.
  const bool modified = TxtRichEdit->Modified();
  // Selecting everything applies the indent and tabs to every paragraph; moving to the end
  // afterwards drops the selection.
  TxtRichEdit->selectAll();
  TxtRichEdit->SetParagraphIndents(indent, 0);
  FMaxTabCount = std::max(FMaxTabCount, TabCount);
  if (TabCount > 0) {
    QList<int> tabs;
    for (int i = 0; i < FMaxTabCount; ++i)
      tabs.append(static_cast<int>(std::min<qint64>(indent + step * (i + 1), kMaxTabPoints)));
    TxtRichEdit->SetParagraphTabs(tabs);
  } else {
    // With no tab count given, the widest count seen so far is passed on instead of positions.
    TxtRichEdit->SetParagraphTabCount(FMaxTabCount);
  }
  TxtRichEdit->moveCursor(QTextCursor::End);
  TxtRichEdit->SetModified(modified);
}

void TVX_Txt::SetDocumentCaption() {
  setWindowTitle(QFileInfo(FFileName).fileName() + QStringLiteral(" - Dezavu TextPad"));
}

void TVX_Txt::ClearDocument() {
  FMaxTabCount = 0;
  FMaxColWidth = 0;
  TxtRichEdit->Clear();
}

// An unset link counts as the backup preference being on.
bool TVX_Txt::BackupWanted() const { return Links.BackupFiles ? Links.BackupFiles() : true; }

// Only the TextPad's own New menu item or tool button passes true; calls from other windows pass
// false.
void TVX_Txt::New1Click(QObject* Sender) { NewDocument(Sender && (Sender == New1 || Sender == TxEButtonNew)); }

void TVX_Txt::Open1Click(QObject*) { OpenDocument(); }

bool TVX_Txt::Save1Click(QObject*) { return SaveDocument(); }

bool TVX_Txt::SaveAs1Click(QObject*) { return SaveDocumentAs(); }

void TVX_Txt::Print1Click(QObject*) { PrintEditorText(TxtRichEdit, QStringLiteral("Dezavu TextPad document"), Links); }

void TVX_Txt::Close1Click(QObject*) { hide(); }

void TVX_Txt::Undo1Click(QObject*) {
  // The read-only test guards the command even when it is reached by a call rather than from an
  // enabled menu item.
  if (!TxtRichEdit->ReadOnly()) TxtRichEdit->undo();
}

void TVX_Txt::Cut1Click(QObject*) {
  if (!TxtRichEdit->ReadOnly()) TxtRichEdit->cut();
}

void TVX_Txt::Copy1Click(QObject*) { TxtRichEdit->copy(); }

void TVX_Txt::Paste1Click(QObject*) {
  if (TxtRichEdit->ReadOnly()) return;
  // Refused whole, before the text is touched, when the memory cannot hold what would come in.
  const QString pasted = QGuiApplication::clipboard()->text();
  // The clipboard text is measured in characters and lines: "a\nb" gives 3 and 2. Throwing before
  // paste() leaves the text unchanged.
  if (!TZVRichEdit::RoomForText(pasted.size(), pasted.count(QLatin1Char('\n')) + 1)) throw std::bad_alloc();
  TxtRichEdit->paste();
}

void TVX_Txt::Delete1Click(QObject*) {
  if (!TxtRichEdit->ReadOnly()) DeleteSelection(TxtRichEdit);
}

void TVX_Txt::SelectAll1Click(QObject*) { TxtRichEdit->selectAll(); }

void TVX_Txt::ApplyFont(const QFont& Font, TColor Color) {
  TxtRichEdit->setFont(Font);
  TxtRichEdit->SetFontColor(Color);
  FCharWidth = MeasureCharWidth();
  // Tab positions depend on the character width, so the table stops are laid out again with the
  // remembered maxima.
  SetTabStops(FMaxTabCount, FMaxColWidth);
}

void TVX_Txt::Font1Click(QObject*) {
  TxtFontDialog.Font = TxtRichEdit->font();
  TxtFontDialog.Color = TxtRichEdit->FontColor();
  QFont f = TxtFontDialog.Font;
  TColor c = TxtFontDialog.Color;
  // Each Apply press in the dialog applies its font at once through TxtFontDialogApply; OK applies
  // the final f and c below, while a cancel returns with no further change.
  const bool ok = UiServices().FontDialogApply(f, c, [this](const QFont& af, TColor ac) {
    TxtFontDialog.Font = af;
    TxtFontDialog.Color = ac;
    TxtFontDialogApply(nullptr);
  });
  if (!ok) return;
  TxtFontDialog.Font = f;
  TxtFontDialog.Color = c;
  ApplyFont(f, c);
}

void TVX_Txt::TxtFontDialogApply(QObject*) { ApplyFont(TxtFontDialog.Font, TxtFontDialog.Color); }

void TVX_Txt::ReadOnly1Click(QObject*) {
  // Toggles the editor's current state; the background colour shows the read-only state.
  const bool readOnly = !TxtRichEdit->ReadOnly();
  TxtRichEdit->SetReadOnly(readOnly);
  QPalette p = TxtRichEdit->palette();
  p.setColor(QPalette::Base, ToQColor(readOnly ? kReadOnlyColor : clWindow));
  TxtRichEdit->setPalette(p);
  ReadOnly1->setChecked(readOnly);
  // Read-only changes which editing buttons are enabled.
  if (isVisible()) UpdateToolbar();
}

void TVX_Txt::WordWrap1Click(QObject*) { ToggleWordWrap(TxtRichEdit, WordWrap1); }

void TVX_Txt::HideToolbar1Click(QObject*) { ToggleToolBar(TXTToolBarStandard, HideToolbar1); }

TTextPadState TVX_Txt::EditorState() const {
  TTextPadState st;
  st.ReadOnly = TxtRichEdit->ReadOnly();
  st.HasText = !TxtRichEdit->document()->isEmpty();
  st.HasSelection = TxtRichEdit->textCursor().hasSelection();
  st.CanUndo = TxtRichEdit->document()->isUndoAvailable();
  // Without clipboard data both clipboard flags keep their defaults.
  if (const QMimeData* m = QGuiApplication::clipboard()->mimeData()) {
    st.ClipboardHasText = m->hasText();
    st.ClipboardHasBitmap = m->hasImage();
  }
  return st;
}

void TVX_Txt::UpdateMenus() {
  const TTextPadState st = EditorState();
  // The same rules serve the menu, the tool bar and the popup, each passing its own kind.
  const TTextPadCommands c = TextPadCommands(st, tpMenu);
  const std::pair<QAction*, bool> items[] = {
      {New1, c.New},     {Open1, c.Open},           {Save1, c.Save},     {SaveAs1, c.SaveAs},
      {Print1, c.Print}, {SelectAll1, c.SelectAll}, {Undo1, c.Undo},     {Copy1, c.Copy},
      {Cut1, c.Cut},     {Paste1, c.Paste},         {Delete1, c.Delete},
  };
  for (const auto& [item, on] : items) item->setEnabled(on);
  // The checks follow the real state, so a change made by another window shows the next time the
  // menu opens.
  WordWrap1->setChecked(TxtRichEdit->lineWrapMode() != QTextEdit::NoWrap);
  ReadOnly1->setChecked(st.ReadOnly);
  HideToolbar1->setChecked(TXTToolBarStandard->isHidden());
}

void TVX_Txt::UpdateToolbar() {
  const TTextPadCommands c = TextPadCommands(EditorState(), tpToolButton);
  const std::pair<QToolButton*, bool> buttons[] = {
      {TxEButtonNew, c.New},   {TxEButtonOpen, c.Open}, {TxEButtonSave, c.Save}, {TxEButtonPrint, c.Print},
      {TxEButtonUndo, c.Undo}, {TxEButtonCopy, c.Copy}, {TxEButtonCut, c.Cut},   {TxEButtonPaste, c.Paste},
  };
  for (const auto& [button, on] : buttons) button->setEnabled(on);
}

void TVX_Txt::TxtPopupMenu1Popup(QObject*) {
  const TTextPadCommands c = TextPadCommands(EditorState(), tpPopup);
  const std::pair<QAction*, bool> items[] = {
      {PUndo, c.Undo}, {PCopy, c.Copy}, {PCut, c.Cut}, {PPaste, c.Paste}, {PDelete, c.Delete},
  };
  for (const auto& [item, on] : items) item->setEnabled(on);
}

bool TVX_Txt::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == TxtRichEdit && Event->type() == QEvent::ShortcutOverride) {
    // Before one of the menus' shortcuts (Ctrl+key, Del) acts, its rule runs again, so that the
    // shortcut of a disabled command does nothing.
    const auto* key = static_cast<QKeyEvent*>(Event);
    // Only Ctrl combinations and Delete recompute the rules; other keys pass through untouched.
    if ((key->modifiers() & Qt::ControlModifier) || key->key() == Qt::Key_Delete) UpdateMenus();
  } else if (MenuHelpKey(Watched, Event)) {
    // The help key in a menu is consumed here and goes no further.
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TVX_Txt::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // The tool bar is not refreshed while the window is hidden, so it catches up on every show.
  UpdateToolbar();
}
