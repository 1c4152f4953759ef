// The data window's command surface: main menu, toolbars, the sheet's pop-up menu and status bar,
// the rules that enable, show, check and press them, the idle and hint handlers, the main-menu
// shortcuts (honoured in every window of the program), Script > Run and the window and help
// commands.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <new>
#include <vector>

#include "datawindow/DataWindowCommands.h"
#include "datawindow/VXMain.h"
#include "datawindow/VXMainMWiz.h"
#include "datawindow/VXTxt.h"
#include "graphs/VXGraphs.h"
#include "graphs/Vxsett.h"
#include "platform/AppPaths.h"
#include "platform/ColorPickerButton.h"
#include "platform/Commands.h"
#include "platform/ControlBar.h"
#include "platform/FormFont.h"
#include "platform/SafeWrite.h"
#include "platform/ToolImages.h"
#include "platform/UiServices.h"
#include "platform/VersionInfo.h"

namespace {
// The case-count panel as designed; larger counts widen it.
constexpr int kCaseCountsWidth = 85;

// The long part of a "short|long" hint, or the whole hint without a bar.
QString LongHint(const QString& Hint) {
  // Finds the first bar, so "Cut|Copy selected cells..." gives bar = 3 and the long part starts at
  // index 4. A hint with no bar gives -1 and is returned whole, so the same text serves as both
  // tooltip and status tip.
  const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? Hint : Hint.mid(bar + 1);
}
// This is the short half of the same split. "New|Create a new blank DataSheet." yields "New".
// Main-menu hints have no bar, so their tooltip and status tip are the same full sentence.
QString ShortHint(const QString& Hint) {
  const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? Hint : Hint.left(bar);
}

// Keeps the whole "short|long" string in the "Hint" property so it can be read back later, as the
// pop-up menu's twin lookup does. The status tip is what raises the QStatusTipEvent that the
// router sends to the hint handler.
void SetHint(QAction* Action, const QString& Hint) {
  Action->setProperty("Hint", Hint);
  Action->setToolTip(ShortHint(Hint));
  Action->setStatusTip(LongHint(Hint));
}

// A clipboard with no mime data counts as having no text, so paste rules see false rather than
// reading through a null pointer.
bool ClipboardHasText() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  return mime && mime->hasText();
}

// Keeps only Shift, Ctrl, Alt and Meta, so a key whose event also carries the keypad or
// group-switch modifier still compares equal to a sequence registered with MenuKey. The same
// function builds the key for the lookup in ShortcutOverride and for the match in the later
// KeyPress, so the two always agree.
QKeySequence KeyOf(const QKeyEvent* E) {
  const Qt::KeyboardModifiers mods =
      E->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return QKeySequence(QKeyCombination(mods, Qt::Key(E->key())));
}

// A strip of the icons of a window's toolbar buttons, as one bitmap; null without icons.
QImage ToolbarStrip(QWidget* Window) {
  std::vector<QIcon> icons;
  if (Window)
    for (QToolBar* tb : Window->findChildren<QToolBar*>())
      for (QAction* a : tb->actions())
        if (!a->icon().isNull()) icons.push_back(a->icon());
  // A window with no icon-bearing toolbar actions, or a null window, yields a null image. The
  // saver skips null images.
  if (icons.empty()) return QImage();
  constexpr int side = 16;
  // Each icon takes one 16-pixel cell. For example, 36 icons give a 576 × 16 strip. RGB32 has no
  // alpha channel, so the white fill shows through wherever an icon is transparent.
  QImage strip(side * int(icons.size()), side, QImage::Format_RGB32);
  strip.fill(Qt::white);
  QPainter p(&strip);
  // Icons go left to right in the order findChildren returns the toolbars, then in each toolbar's
  // action order. Separators and actions without icons take no cell.
  for (size_t i = 0; i < icons.size(); ++i) icons[i].paint(&p, QRect(int(i) * side, 0, side, side));
  return strip;
}

}  // namespace

// Watches the whole application: input that may change the command state asks for an idle pass,
// status tips go to the hint handler, and the main menu's shortcuts are dispatched after their
// menu's rules have run again.
class TCommandRouter : public QObject {
 public:
  // The router is a child of the main window, so it is destroyed with it. Installing the filter on
  // qApp lets it see events for every object in the program, including the graphs window and
  // dialogs, which is how the main-menu shortcuts reach every window.
  explicit TCommandRouter(TVX_Main* Main) : QObject(Main), m_main(Main) { qApp->installEventFilter(this); }
  // Removing the filter here is what lets DestroyCommandSurface stop the routing just by deleting
  // the router.
  ~TCommandRouter() override { qApp->removeEventFilter(this); }

  // Item is the main-menu action that owns the key. Top is the top-level menu whose rules decide
  // Item's enabled and visible state, and UpdateMenuStates(Top) runs before the key is dispatched.
  struct TShortcutItem {
    QAction* Item;
    QMenu* Top;
  };
  // Filled by MenuKey in creation order. Find searches it front to back, so if two items ever
  // share a key, the first one registered wins.
  std::vector<TShortcutItem> Shortcuts;

 protected:
  // There are two passes. The first records where the user is working, and skips the synthetic
  // probe that ShortcutOverride sends while m_forwarding is set. The second dispatches by type.
  // WindowActivate appears in both, so it is noted as input and also schedules an idle pass.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::WindowActivate:
        if (!m_forwarding) NoteInput(Watched);
        break;
      default:
        break;
    }
    switch (Event->type()) {
      case QEvent::ShortcutOverride:
        // The probe sent from ShortcutOverride passes through this filter too. Without the
        // m_forwarding guard it would re-enter ShortcutOverride and recurse.
        if (!m_forwarding) return ShortcutOverride(Watched, static_cast<QKeyEvent*>(Event));
        break;
      case QEvent::KeyPress:
        // Every key press may change selection, editor or undo state, so it always asks for an
        // idle pass, even one that runs a pending shortcut.
        m_main->ScheduleIdle();
        // A shortcut runs only on the very key press that follows its override: same target, same
        // key. The pending item is cleared before trigger, so nested events cannot fire it twice.
        // Enabled and visible are checked again because the state can change in between. Returning
        // true keeps the key from the focused control.
        if (m_pending && Watched == m_pendingTarget && KeyOf(static_cast<QKeyEvent*>(Event)) == m_pendingKey) {
          QAction* item = m_pending;
          m_pending = nullptr;
          if (item->isEnabled() && item->isVisible()) item->trigger();
          return true;
        }
        break;
      case QEvent::ContextMenu:
        // Right clicks on the sheet's viewport go to SheetMouseFilter first. Its return value
        // decides whether the event is consumed, or continues on to the custom context-menu signal
        // connected in CreateSheetPopupMenu.
        if (Watched == m_main->ZVDataSheet1->viewport()) return m_main->SheetMouseFilter(Event);
        break;
      case QEvent::Wheel:
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        // Mouse moves also go to the sheet filter but do not schedule an idle pass. Otherwise
        // every pixel of motion would rerun all the command rules.
        if (Event->type() != QEvent::MouseMove) m_main->ScheduleIdle();
        if (Watched == m_main->ZVDataSheet1->viewport()) return m_main->SheetMouseFilter(Event);
        break;
      case QEvent::StatusTip:
        // Every status tip goes to the handler. Its return value lets tips from windows other than
        // the data and graphs windows continue to their own handling.
        return StatusTip(Watched, static_cast<QStatusTipEvent*>(Event));
      // These events can change focus, visibility or content without a key or click passing the
      // branches above, so they only refresh the command state.
      case QEvent::KeyRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::FocusIn:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Drop:
        m_main->ScheduleIdle();
        break;
      default:
        break;
    }
    // Returning false lets the event reach its target unchanged.
    return false;
  }

 private:
  // Compares each item's current shortcut, so a key changed after MenuKey is matched by its new
  // value. Returns null when no main-menu item owns the key.
  const TShortcutItem* Find(const QKeySequence& Key) const {
    for (const TShortcutItem& s : Shortcuts)
      if (s.Item->shortcut() == Key) return &s;
    return nullptr;
  }

  // The activation that a click asks the platform for may come after the command the click runs,
  // or be dropped when the click opened a menu: whether the user works in the data window follows
  // the input itself. Pop-up menus count for the window they pop up from.
  void NoteInput(QObject* Target) {
    // Targets that are not widgets do not change the record of where input goes.
    QWidget* w = qobject_cast<QWidget*>(Target);
    if (!w) return;
    while (w->windowType() == Qt::Popup && w->parentWidget()) w = w->parentWidget();
    // Overwritten on every noted input. It becomes true only when the widget's top-level window is
    // the main window itself.
    m_main->FInputInDataWindow = w->window() == m_main;
  }

  // True when the active window, other than the data window, has a shortcut of its own for Key.
  static bool WindowUsesKey(QWidget* Window, const QKeySequence& Key) {
    // Three places are searched: QShortcut objects under the window, actions owned anywhere below
    // it, and actions added to the window directly but possibly owned elsewhere. Any match means
    // that window has its own binding and keeps the key.
    for (QShortcut* sc : Window->findChildren<QShortcut*>())
      if (sc->key() == Key) return true;
    for (QAction* a : Window->findChildren<QAction*>())
      if (a->shortcuts().contains(Key)) return true;
    for (QAction* a : Window->actions())
      if (a->shortcuts().contains(Key)) return true;
    return false;
  }

  bool ShortcutOverride(QObject* Target, QKeyEvent* E) {
    // Clears any earlier pending item first. An override that ends without arming one must not
    // leave a stale item for a later press of another key.
    m_pending = nullptr;
    const QKeySequence key = KeyOf(E);
    const TShortcutItem* s = Find(key);
    // Keys no main-menu item uses are left entirely to Qt's normal handling.
    if (!s) return false;
    // While a modal dialog is up, main-menu commands are not run from the keyboard at all.
    if (QApplication::activeModalWidget()) return false;
    QWidget* active = QApplication::activeWindow();
    // The data window's key works in every other window except one with its own binding. For
    // example, Ctrl+F in a window that defines its own Ctrl+F goes to that window.
    if (active && active != m_main && WindowUsesKey(active, key)) return false;
    // The focused control comes first: a key it uses is not a shortcut.
    QKeyEvent probe(QEvent::ShortcutOverride, E->key(), E->modifiers(), E->text(), E->isAutoRepeat(),
                    ushort(E->count()));
    // The probe starts ignored. It comes back accepted only if the focused control claims the key,
    // for example a line edit taking Ctrl+C for its own selection.
    probe.ignore();
    // The flag is held only around the synchronous sendEvent, so the filter treats the probe as
    // neither input nor a shortcut to route.
    m_forwarding = true;
    QCoreApplication::sendEvent(Target, &probe);
    m_forwarding = false;
    // Accepting the original override tells Qt to deliver the key to the focused control as an
    // ordinary key press. Returning true ends the override here.
    if (probe.isAccepted()) {
      E->accept();
      return true;
    }
    // Menu rules normally run only when the menu opens. Running them for the item's top menu now
    // makes the enabled and visible checks below reflect the current selection and clipboard.
    m_main->UpdateMenuStates(s->Top);
    if (s->Item->isEnabled() && s->Item->isVisible()) {
      // The key press that follows runs the item instead of reaching the control.
      m_pending = s->Item;
      m_pendingTarget = Target;
      m_pendingKey = key;
      E->ignore();
    } else {
      // A disabled item leaves the key to the focused control.
      E->accept();
    }
    // In both branches the override is handled here. Only the choice of accept or ignore differs.
    return true;
  }

  bool StatusTip(QObject* Target, QStatusTipEvent* E) {
    auto* w = qobject_cast<QWidget*>(Target);
    if (!w) return false;
    // Hints are routed by top-level window, not by the widget that raised them.
    QWidget* top = w->window();
    // A menu is its own top-level window, so its parent's window is used instead. Hints from the
    // data window's and graphs window's menus then count for those windows.
    if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->parentWidget()) top = menu->parentWidget()->window();
    // Tips from any other window, such as the TextPad, are left to that window's own handling.
    if (top != m_main && top != VX_Graphs) return false;
    // The hint is stored before AppShowHint runs, because that handler reads CurrentHint rather
    // than the event.
    m_main->CurrentHint = E->tip();
    m_main->AppShowHint(qApp);
    return true;
  }

  // Not owned. The router is a child of this window and never outlives it.
  TVX_Main* m_main;
  bool m_forwarding = false;
  // The armed item waits for the next KeyPress. Together with the target and key below, it must
  // match exactly, and it is cleared by the next override or on use.
  QAction* m_pending = nullptr;
  QObject* m_pendingTarget = nullptr;
  QKeySequence m_pendingKey;
};

// The message names the command and the sheet by its file name. Changed selects the wording for
// whether the sheet was altered. The dialog opens just inside the window's top-left corner, offset
// by (4, 10).
void TVX_Main::ReportNoMemory(const QString& What, bool Changed) {
  UiServices().MessageDlgPos(NoMemoryText(What, Changed, QStringLiteral("the DataSheet \"%1\"").arg(FFileName)),
                             mtError, mbOKOnly, 0, x() + 4, y() + 10);
}

// Passes the action itself as Sender, so one handler can serve several items, as TagUntagCases
// does for six Cases items. A null action gives an empty command name. The last callback lets
// ::RunCommand read the sheet's document state around the command.
void TVX_Main::RunCommand(QAction* Action, const std::function<void(QObject*)>& Run) {
  // The document is the sheet: a command short of memory that left it as it was says so.
  ::RunCommand(
      CommandName(Action ? Action->text() : QString()), [&] { Run(Action); },
      [this](const QString& Name, bool Changed) { ReportNoMemory(Name, Changed); },
      [this] { return SheetModel().DocumentState(); });
}

void TVX_Main::CreateCommandSurface() {
  // Names the menu and its menu action alike, so lookups by object name find either one.
  // Connecting aboutToShow runs the menu's rules just before it opens, so its items are current
  // when shown.
  auto top = [this](QMenu*& Menu, const char* Name, const QString& Caption) {
    Menu = WSMenu->addMenu(Caption);
    Menu->setObjectName(QLatin1String(Name));
    Menu->menuAction()->setObjectName(QLatin1String(Name));
    QMenu* m = Menu;
    connect(Menu, &QMenu::aboutToShow, this, [this, m] { MainMMenuClick(m); });
  };

  // The router must exist before the menus are built, because MenuKey pushes each shortcut into
  // FRouter->Shortcuts.
  FRouter = new TCommandRouter(this);
  // menuBar() creates the window's menu bar on first call, so from here WSMenu is that bar.
  WSMenu = menuBar();
  WSMenu->setObjectName(QStringLiteral("WSMenu"));
  top(File1, "File1", QStringLiteral("&File"));
  top(Edit1, "Edit1", QStringLiteral("&Edit"));
  top(View1, "View1", QStringLiteral("&View"));
  top(DataSheet1, "DataSheet1", QStringLiteral("&DataSheet"));
  top(Cases1, "Cases1", QStringLiteral("&Cases"));
  top(Variables1, "Variables1", QStringLiteral("&Variables"));
  top(Matrix1, "Matrix1", QStringLiteral("&Matrix"));
  top(Script1, "Script1", QStringLiteral("Script"));
  top(Window1, "Window1", QStringLiteral("Window"));
  top(Help1, "Help1", QStringLiteral("&Help"));

  // Order matters. The toolbar step sets icons on the Plot In and symbol items made by the format
  // bars. The pop-up menu copies hints from the DataSheet menu items, so it must come after
  // CreateSheetMenus.
  CreateFileMenu();
  CreateEditMenu();
  CreateSheetMenus();
  CreateToolMenus();
  CreateToolBars();
  CreateSheetPopupMenu();
  CreateStatusBar();

  // Paste items depend on whether the clipboard holds text, and a copy in another program raises
  // no input event here. This connection refreshes them.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ScheduleIdle(); });
}

QAction* TVX_Main::MenuItem(QMenu* Menu, QAction*& Action, const char* Name, const QString& Caption,
                            const QString& Hint, std::function<void(QObject*)> Run) {
  // The new action is stored through the reference into the named member before anything else, so
  // later code can address it by that member.
  Action = new QAction(Caption, this);
  Action->setObjectName(QLatin1String(Name));
  if (!Hint.isEmpty()) SetHint(Action, Hint);
  QAction* a = Action;
  // Captures the pointer value a, not the reference, so the lambda does not depend on the member
  // slot. A null Run leaves the item without any trigger handler.
  if (Run) connect(Action, &QAction::triggered, this, [this, a, Run] { RunCommand(a, Run); });
  Menu->addAction(Action);
  return Action;
}

QMenu* TVX_Main::SubMenu(QMenu* Parent, QMenu*& Menu, const char* Name, const QString& Caption, const QString& Hint) {
  Menu = Parent->addMenu(Caption);
  Menu->setObjectName(QLatin1String(Name));
  Menu->menuAction()->setObjectName(QLatin1String(Name));
  // The hint goes on the submenu's action, which is the row the user hovers in the parent menu.
  if (!Hint.isEmpty()) SetHint(Menu->menuAction(), Hint);
  return Menu;
}

// Main-menu shortcuts are dispatched by the router, so the item's own shortcut only shows the key.
void TVX_Main::MenuKey(QAction* Action, QMenu* Top, const QKeySequence& Key) {
  // The key is set only so the menu displays it beside the caption.
  Action->setShortcut(Key);
  // WidgetShortcut makes Qt's own shortcut dispatch ignore the key unless the menu has focus. The
  // router is therefore the one path by which the key runs the item.
  Action->setShortcutContext(Qt::WidgetShortcut);
  // Registration order is search order, so with duplicate keys the earlier item wins.
  FRouter->Shortcuts.push_back({Action, Top});
}

void TVX_Main::NewToolBar(QToolBar*& Tb, const char* Name) {
  // The bar is not placed here. CreateToolBars adds each one to the control bar at the position
  // the settings give.
  Tb = new QToolBar(this);
  Tb->setObjectName(QLatin1String(Name));
  Tb->setIconSize(QSize(16, 16));
  Tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QAction* TVX_Main::ToolButton(QToolBar* Tb, QAction*& Action, const char* Name, const QString& Hint,
                              std::function<void(QObject*)> Run) {
  // The caption is the short hint, so a button that shows text, for example in an overflow menu,
  // reads "Cut" rather than the long sentence.
  Action = new QAction(ShortHint(Hint), this);
  Action->setObjectName(QLatin1String(Name));
  SetHint(Action, Hint);
  QAction* a = Action;
  // A null Run is allowed. The Plot In button uses it, so its face does nothing and only its arrow
  // menu acts.
  if (Run) connect(Action, &QAction::triggered, this, [this, a, Run] { RunCommand(a, Run); });
  Tb->addAction(Action);
  return Action;
}

void TVX_Main::CreateFileMenu() {
  // ---- File ----
  SubMenu(File1, New1, "New1", QStringLiteral("&New"), QStringLiteral("Create a new (blank) datasheet."));
  MenuItem(New1, BlankDataSheet1, "BlankDataSheet1", QStringLiteral("Blank DataSheet"), QString(),
           [this](QObject* S) { New1Click(S); });
  // The From Template item is the Sender that makes Open a template open.
  FromTemplate1->setText(QStringLiteral("From Template..."));
  // This action is not made by MenuItem, so it is added and wired by hand below, still through
  // RunCommand like every other item.
  New1->addAction(FromTemplate1);
  connect(FromTemplate1, &QAction::triggered, this,
          [this] { RunCommand(FromTemplate1, [this](QObject* S) { Open1Click(S); }); });
  MenuItem(File1, Open1, "Open1", QStringLiteral("&Open..."),
           QStringLiteral("Load an existing disk file into the DataSheet."), [this](QObject* S) { Open1Click(S); });
  MenuItem(File1, Save1, "Save1", QStringLiteral("&Save"),
           QStringLiteral("Save current datasheet (overwrites any existing file with the same name)."),
           [this](QObject* S) { Save1Click(S); });
  MenuItem(File1, SaveAs1, "SaveAs1", QStringLiteral("Save &As..."),
           QStringLiteral("Save current datasheet to a different disk file."), [this](QObject* S) { SaveAs1Click(S); });
  File1->addSeparator();
  SubMenu(File1, Reopen1, "Reopen1", QStringLiteral("&Reopen"),
          QStringLiteral("Presents a list of recently used data files."));
  // The Reopen list is rebuilt every time it opens, so it always reflects the current file
  // history.
  connect(Reopen1, &QMenu::aboutToShow, this, [this] {
    // clear() deletes the actions the menu created with addAction, so earlier entries and their
    // connections go with it.
    Reopen1->clear();
    const QStringList files = WSFileHist.Files();
    for (int i = 0; i < files.size(); ++i) {
      // Entries are numbered from 1 with a mnemonic. The third file, for example, appears as "&3"
      // followed by its path.
      QAction* a = Reopen1->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
      connect(a, &QAction::triggered, this,
              [this, a, i] { RunCommand(a, [this, i](QObject*) { WSFileHist.SelectFile(i); }); });
    }
  });
  File1->addSeparator();
  MenuItem(File1, PrintSetup1, "PrintSetup1", QStringLiteral("Printer Set&up..."),
           QStringLiteral("Choose or setup printer."), [this](QObject* S) { PrintSetup1Click(S); });
  MenuItem(File1, WSPrint1, "WSPrint1", QStringLiteral("&Print..."),
           QStringLiteral("Prints the current datasheet or the selected block of cells."),
           [this](QObject* S) { WSPrint1Click(S); });
  File1->addSeparator();
  MenuItem(File1, HeaderLine1, "HeaderLine1", QStringLiteral("&Description..."),
           QStringLiteral("Inspect/edit a descriptive comment to the current data file."),
           [this](QObject* S) { HeaderLine1Click(S); });
  File1->addSeparator();
  MenuItem(File1, Preferences1, "Preferences1", QStringLiteral("Pre&ferences..."),
           QStringLiteral("Set general options and defaults."), [this](QObject* S) { Preferences1Click(S); });
  File1->addSeparator();
  MenuItem(File1, Exit1, "Exit1", QStringLiteral("&Exit"), QStringLiteral("Exits Dezavu."),
           [this](QObject* S) { Exit1Click(S); });
}

void TVX_Main::CreateEditMenu() {
  // ---- Edit ----
  MenuItem(Edit1, Undo1, "Undo1", QStringLiteral("Undo"), QStringLiteral("Undoes last edit operation."),
           [this](QObject* S) { Undo1Click(S); });
  // Like every MenuKey below, this key goes through the router. In the sheet's in-place editor,
  // the probe lets the editor keep Ctrl+Z, Ctrl+X, Ctrl+C or Ctrl+V when it accepts them, and the
  // sheet command runs otherwise.
  MenuKey(Undo1, Edit1, QKeySequence(Qt::CTRL | Qt::Key_Z));
  Edit1->addSeparator();
  MenuItem(Edit1, Cut1, "Cut1", QStringLiteral("C&ut"),
           QStringLiteral("Cut selected cells to the Clipboard (cells are cleared, not deleted, unless the selection "
                          "comprises whole rows or columns)."),
           [this](QObject* S) { Cut1Click(S); });
  MenuKey(Cut1, Edit1, QKeySequence(Qt::CTRL | Qt::Key_X));
  MenuItem(Edit1, Copy1, "Copy1", QStringLiteral("&Copy"), QStringLiteral("Copy selected cells to the clipboard ."),
           [this](QObject* S) { Copy1Click(S); });
  MenuKey(Copy1, Edit1, QKeySequence(Qt::CTRL | Qt::Key_C));
  MenuItem(Edit1, PasteBlock1, "PasteBlock1", QStringLiteral("&Paste"),
           QStringLiteral("Paste data block from the clipboard."), [this](QObject* S) { PasteBlock1Click(S); });
  MenuKey(PasteBlock1, Edit1, QKeySequence(Qt::CTRL | Qt::Key_V));
  MenuItem(Edit1, PasteInsert1, "PasteInsert1", QStringLiteral("Paste Insert"),
           QStringLiteral("Insert data in the Clipboard as new rows or columns."),
           [this](QObject* S) { PasteInsert1Click(S); });
  MenuItem(Edit1, PasteFile1, "PasteFile1", QStringLiteral("Paste as a &New DataSheet"),
           QStringLiteral("Create a new datasheet from data in the Clipboard."),
           [this](QObject* S) { PasteNew1Click(S); });
  Edit1->addSeparator();
  MenuItem(Edit1, Clear1, "Clear1", QStringLiteral("C&lear"), QStringLiteral("Clears selected cells."),
           [this](QObject* S) { Clear1Click(S); });
  // A bare Delete key is routed the same way. A focused control that accepts it in the probe keeps
  // it for its own text.
  MenuKey(Clear1, Edit1, QKeySequence(Qt::Key_Delete));
  Edit1->addSeparator();
  MenuItem(Edit1, Find1, "Find1", QStringLiteral("Find..."), QStringLiteral("Locate cells containing specific text."),
           [this](QObject* S) { Find1Click(S); });
  MenuKey(Find1, Edit1, QKeySequence(Qt::CTRL | Qt::Key_F));
  MenuItem(Edit1, FindNext1, "FindNext1", QStringLiteral("Find Next"), QStringLiteral("Continues last search."),
           [this](QObject* S) { FindNext1Click(S); });
  MenuKey(FindNext1, Edit1, QKeySequence(Qt::Key_F3));
  MenuItem(Edit1, Replace1, "Replace1", QStringLiteral("Replace..."),
           QStringLiteral("Locate cells containing specific text and replace it with something different."),
           [this](QObject* S) { Replace1Click(S); });
  MenuKey(Replace1, Edit1, QKeySequence(Qt::CTRL | Qt::Key_R));
  Edit1->addSeparator();
  MenuItem(Edit1, SelectAllCols1, "SelectAllCols1", QStringLiteral("Select All Columns"),
           QStringLiteral("Selects all columns in the datasheet (shortcut: click top-left cell)."),
           [this](QObject* S) { SelectAllCols1Click(S); });
  MenuItem(Edit1, SelectAllRows1, "SelectAllRows1", QStringLiteral("Select All Rows"),
           QStringLiteral("Selects all rows in the datasheet."), [this](QObject* S) { SelectAllRows1Click(S); });
}

// The View, DataSheet, Cases and Variables menus.
void TVX_Main::CreateSheetMenus() {
  // ---- View ----
  MenuItem(View1, Toolbar1, "Toolbar1", QStringLiteral("&Toolbars"),
           QStringLiteral("Click to hide/show the button toolbar."), [this](QObject* S) { Toolbar1Click(S); });
  // Checked at creation. UpdateMenuStates for View1 later sets it from the rule each time the menu
  // opens, so a click only changes the check until then.
  Toolbar1->setCheckable(true);
  Toolbar1->setChecked(true);

  // ---- DataSheet ----
  MenuItem(DataSheet1, Font1, "Font1", QStringLiteral("&Font..."),
           QStringLiteral("Change the font used by the Datasheet."), [this](QObject* S) { Font1Click(S); });
  // The submenu has no hint. Its enabled state is set on its menu action, which greys the whole
  // Column Widths row.
  SubMenu(DataSheet1, ColumnWidths1, "ColumnWidths1", QStringLiteral("Column Widths"), QString());
  MenuItem(ColumnWidths1, AdjustColWidths1, "AdjustColWidths1", QStringLiteral("Adjust"),
           QStringLiteral("Adjusts widths of selected columns to widest cell."),
           [this](QObject* S) { AdjustColWidths1Click(S); });
  MenuItem(ColumnWidths1, ResetDefaultColumnWidths1, "ResetDefaultColumnWidths1", QStringLiteral("Set to Default"),
           QStringLiteral("Reset selected columns to default width."),
           [this](QObject* S) { ResetDefaultColumnWidths1Click(S); });
  DataSheet1->addSeparator();
  MenuItem(DataSheet1, AddColumns1, "AddColumns1", QStringLiteral("&Add Columns"),
           QStringLiteral("As many columns as are selected will be appended to the current datasheet."),
           [this](QObject* S) { AddColumns1Click(S); });
  MenuItem(DataSheet1, InsertColumns1, "InsertColumns1", QStringLiteral("&Insert Columns"),
           QStringLiteral("As many columns as are selected wiil be inserted to the left of current selection."),
           [this](QObject* S) { InsertColumns1Click(S); });
  MenuItem(DataSheet1, DeleteColumns1, "DeleteColumns1", QStringLiteral("&Delete Columns"),
           QStringLiteral("Delete selected columns."), [this](QObject* S) { DeleteColumns1Click(S); });
  MenuItem(DataSheet1, AddRows1, "AddRows1", QStringLiteral("&Add Rows"),
           QStringLiteral("As many rows as are selected will be appended at the bottom of the datasheet."),
           [this](QObject* S) { AddRows1Click(S); });
  MenuItem(DataSheet1, InsertRows1, "InsertRows1", QStringLiteral("&Insert Rows"),
           QStringLiteral("As many rows as are selected will be inserted on top of the current selection."),
           [this](QObject* S) { InsertRows1Click(S); });
  MenuItem(DataSheet1, DeleteRows1, "DeleteRows1", QStringLiteral("&Delete Rows"),
           QStringLiteral("Delete selected rows."), [this](QObject* S) { DeleteRows1Click(S); });
  // Shares its handler with the pop-up menu's Hide. Sender tells the two apart.
  MenuItem(DataSheet1, Hide1, "Hide1", QStringLiteral("Hide"),
           QStringLiteral("Hides currently selected rows or columns."), [this](QObject* S) { PMHide1Click(S); });
  MenuKey(Hide1, DataSheet1, QKeySequence(Qt::CTRL | Qt::Key_H));
  MenuItem(DataSheet1, Unhide1, "Unhide1", QStringLiteral("Show"),
           QStringLiteral("Re-display hidden rows or columns within the current selection."),
           [this](QObject* S) { PMUnhide1Click(S); });
  // Ctrl+S here runs Show, and Save has no key of its own.
  MenuKey(Unhide1, DataSheet1, QKeySequence(Qt::CTRL | Qt::Key_S));
  MenuItem(DataSheet1, ShowAll1, "ShowAll1", QStringLiteral("Show All"),
           QStringLiteral("Re-display all hidden rows or columns."), [this](QObject* S) { ShowAll1Click(S); });
  DataSheet1->addSeparator();
  MenuItem(DataSheet1, LockPanes1, "LockPanes1", QStringLiteral("Lock Panes"),
           QStringLiteral("Click to set or clear locked panes (non-scrolling topmost rows or leftmost columns)."),
           [this](QObject* S) { LockPanes1Click(S); });

  // ---- Cases ----
  MenuItem(Cases1, Filter1, "Filter1", QStringLiteral("&Filter on Variable..."),
           QStringLiteral("Filter cases based on the contents of any variable."),
           [this](QObject* S) { Filter1Click(S); });
  MenuItem(Cases1, Sort1, "Sort1", QStringLiteral("Sort on Variable..."),
           QStringLiteral("Sort cases based on the contents of any variable."), [this](QObject* S) { SortClick(S); });
  Cases1->addSeparator();
  // Tag, Untag, Tag All, Untag All and both Toggle items all call TagUntagCases. The Sender action
  // chosen by RunCommand is what selects the operation.
  MenuItem(Cases1, TagCase1, "TagCase1", QStringLiteral("Tag"),
           QStringLiteral("Tag selected cases so that they are plotted."), [this](QObject* S) { TagUntagCases(S); });
  MenuKey(TagCase1, Cases1, QKeySequence(Qt::CTRL | Qt::Key_I));
  MenuItem(Cases1, UntagCase1, "UntagCase1", QStringLiteral("Untag"),
           QStringLiteral("Untag selected cases so that they are not plotted."),
           [this](QObject* S) { TagUntagCases(S); });
  MenuKey(UntagCase1, Cases1, QKeySequence(Qt::CTRL | Qt::Key_E));
  MenuItem(Cases1, TagAllCases1, "TagAllCases1", QStringLiteral("Tag All"), QStringLiteral("Tag all cases."),
           [this](QObject* S) { TagUntagCases(S); });
  MenuItem(Cases1, UntagAllCases1, "UntagAllCases1", QStringLiteral("Untag All"), QStringLiteral("Untag all cases."),
           [this](QObject* S) { TagUntagCases(S); });
  MenuItem(Cases1, ToggleSelCases1, "ToggleSelCases1", QStringLiteral("Toggle &Selected"),
           QStringLiteral("Toggles tag status of the cases that are currently selected."),
           [this](QObject* S) { TagUntagCases(S); });
  MenuItem(Cases1, ToggleAllCases1, "ToggleAllCases1", QStringLiteral("&Toggle All "),
           QStringLiteral("Toggles tag status of all cases in the datasheet."),
           [this](QObject* S) { TagUntagCases(S); });
  Cases1->addSeparator();
  MenuItem(Cases1, LinearMapping1, "LinearMapping1", QStringLiteral("&Map..."),
           QStringLiteral("Perform coordinate mapping."), [this](QObject* S) { LinearMapping1Click(S); });
  Cases1->addSeparator();
  MenuItem(Cases1, SendToMWizard1, "SendToMWizard1", QStringLiteral("Add to the MA&W Input Matrix"),
           QStringLiteral("Add the currently selected cases to the input matrix of the Matrix Analysis Wizard."),
           [this](QObject* S) { SendToMWizard1Click(S); });
  MenuKey(SendToMWizard1, Cases1, QKeySequence(Qt::CTRL | Qt::Key_W));

  // ---- Variables ----
  MenuItem(Variables1, MakeSystemSet1, "MakeSystemSet1", QStringLiteral("Make System Set"),
           QStringLiteral("Make selected variables the current system set."), [this](QObject* S) { TagUntagCols(S); });
  MenuKey(MakeSystemSet1, Variables1, QKeySequence(Qt::CTRL | Qt::Key_M));
  MenuItem(Variables1, TagVar1, "TagVar1", QStringLiteral("Add to System Set"),
           QStringLiteral("Adds selected variable(s) to the current system set ."),
           [this](QObject* S) { TagUntagCols(S); });
  MenuKey(TagVar1, Variables1, QKeySequence(Qt::CTRL | Qt::Key_A));
  MenuItem(Variables1, UntagVar1, "UntagVar1", QStringLiteral("Remove from System Set"),
           QStringLiteral("Removes selected variable(s) from the current system set."),
           [this](QObject* S) { TagUntagCols(S); });
  MenuKey(UntagVar1, Variables1, QKeySequence(Qt::CTRL | Qt::Key_D));
  MenuItem(Variables1, EditSystemSet1, "EditSystemSet1", QStringLiteral("Edit System Set..."), QString(),
           [this](QObject* S) { EditSystemSet1Click(S); });
  Variables1->addSeparator();
  MenuItem(Variables1, RenameCol1, "RenameCol1", QStringLiteral("&Rename..."),
           QStringLiteral("Change name of currently selected variable (column)."),
           [this](QObject* S) { RenameCol1Click(S); });
  MenuItem(Variables1, VarDispFormat1, "VarDispFormat1", QStringLiteral("Display Format..."),
           QStringLiteral("Change the display format of the currently selected variables."),
           [this](QObject* S) { VarDispFormat1Click(S); });
  Variables1->addSeparator();
  SubMenu(Variables1, PlotIn1, "PlotIn1", QStringLiteral("Plot In"),
          QStringLiteral("Plot the currently selected variable into chosen graph apex."));
  // The four apex items share one handler. Sender identifies the apex, and the toolbar and pop-up
  // sets work the same way.
  MenuItem(PlotIn1, A1, "A1", QStringLiteral("A"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PlotIn1, B1, "B1", QStringLiteral("B"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PlotIn1, C1, "C1", QStringLiteral("C"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PlotIn1, D1, "D1", QStringLiteral("D"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
}

// The Matrix, Script, Window and Help menus.
void TVX_Main::CreateToolMenus() {
  // ---- Matrix ----
  MenuItem(Matrix1, SVD1, "SVD1", QStringLiteral("&SVD..."),
           QStringLiteral("Compute Singular Value Decomposition of the matrix implicit in the current row selection."),
           [this](QObject* S) { SVD1Click(S); });
  Matrix1->addSeparator();
  MenuItem(Matrix1, AnalysisWizard1, "AnalysisWizard1", QStringLiteral("&Analysis Wizard..."),
           QStringLiteral("Start (or bring to forefront) the Matrix Analysis Wizard."),
           [this](QObject* S) { AnalysisWizard1Click(S); });
  // The check is not toggled by use. UpdateMenuStates sets it from the rule whenever the Matrix
  // menu opens.
  AnalysisWizard1->setCheckable(true);

  // ---- Script ----
  SubMenu(Script1, Execute1, "Execute1", QStringLiteral("Run"), QString());
  MenuItem(Script1, RefreshCommandList1, "RefreshCommandList1", QStringLiteral("Refresh Execute List"), QString(),
           [this](QObject* S) { RefreshCommandList1Click(S); });
  // Hidden and with no key, so this item is not reached from the menus.
  RefreshCommandList1->setVisible(false);
  Script1->addSeparator();
  MenuItem(Script1, CommandFolder1, "CommandFolder1", QStringLiteral("Scripts Folder..."),
           QStringLiteral(" Change or set the folder containing command scripts for the <Execute> menu"),
           [this](QObject* S) { CommandFolder1Click(S); });

  // ---- Window ----
  MenuItem(Window1, GraphsWindow1, "GraphsWindow1", QStringLiteral("Graphs Window"),
           QStringLiteral("Click to display or close the Graphs window."),
           [this](QObject* S) { WSTButtonGraphsClick(S); });
  MenuItem(Window1, TextPad1, "TextPad1", QStringLiteral("TextPad"),
           QStringLiteral("Click to display or close the TextPad window."),
           [this](QObject* S) { WSButtonTxtPadClick(S); });
  MenuItem(Window1, ScriptEditor1, "ScriptEditor1", QStringLiteral("Script Editor"),
           QStringLiteral(" Open the command script editor"), [this](QObject* S) { ScriptEditor1Click(S); });
  // All three checks are set from the rules when the Window menu opens, not by the clicks that run
  // them.
  for (QAction* a : {GraphsWindow1, TextPad1, ScriptEditor1}) a->setCheckable(true);

  // ---- Help ----
  MenuItem(Help1, HelpTopics1, "HelpTopics1", QStringLiteral("Dezavu Help &Topics..."),
           QStringLiteral("Opens an index with entries to the main Dezavu help subjects."),
           [this](QObject* S) { HelpTopics1Click(S); });
  MenuItem(Help1, Quickstart1, "Quickstart1", QStringLiteral("&Introduction..."),
           QStringLiteral("Displays a brief introduction to Dezavu."), [this](QObject* S) { Quickstart1Click(S); });
  Help1->addSeparator();
  MenuItem(Help1, About1, "About1", QStringLiteral("&About Dezavu..."),
           QStringLiteral("Display version information about the program."), [this](QObject* S) { About1Click(S); });
  MenuItem(Help1, ProductWebsite, "ProductWebsite", QStringLiteral("&Check Dezavu Web Site"),
           QStringLiteral("Starts your web browser and points it to the Dezavu web site."),
           [this](QObject* S) { ProductWebsiteClick(S); });
  MenuItem(Help1, SaveTBImages1, "SaveTBImages1", QStringLiteral("SaveTBImages"), QString(),
           [this](QObject* S) { SaveTBImages1Click(S); });
  // Hidden like the Refresh item. It carries no key either.
  SaveTBImages1->setVisible(false);
}

// The tool bars in the control bar at the top.
void TVX_Main::CreateToolBars() {
  // One control bar in the top toolbar area holds all five toolbars. Their placement inside it
  // comes from the settings.
  WSControlBarTop = new TControlBar(this);
  WSControlBarTop->setObjectName(QStringLiteral("WSControlBarTop"));
  addToolBar(Qt::TopToolBarArea, WSControlBarTop);
  CreateStandardToolBars();
  CreateFormatToolBars();

  const std::pair<QAction*, const char*> images[] = {
      {WSTButtonNew, "document-new"},
      {WSTButtonOpen, "document-open"},
      {WSTButtonSave, "document-save"},
      {WSTButtonPrint, "document-print"},
      {WSTButtonUndo, "edit-undo"},
      {WSTButtonCut, "edit-cut"},
      {WSTButtonCopy, "edit-copy"},
      {WSTButtonPaste, "edit-paste"},
      {WSTButtonClear, "edit-clear"},
      {WSTButtonFind, "edit-find"},
      {WSTButtonFindNext, "find-next"},
      {WSTButtonReplace, "edit-find-replace"},
      {WSTButtonColInsert, "col-insert"},
      {WSTButtonColDelete, "col-delete"},
      {WSTButtonRowInsert, "row-insert"},
      {WSTButtonRowDelete, "row-delete"},
      {WSTButtonTxtPad, "accessories-text-editor"},
      {WSTButtonGraphs, "graphs"},
      {WSTButtonIDE, "script-editor"},
      {WSTButtonMAW, "maw"},
      {WSTButtonTag, "tag"},
      {WSTButtonUntag, "untag"},
      {WSTButtonMapping, "map"},
      {WSTButtonSendToMAW, "send-to-maw"},
      {WSTButtonSort, "sort"},
      {WSTButtonFilter, "filter"},
      {WSTButtonSheetFont, "preferences-desktop-font"},
      {WSTButtonAdjustWidth, "adjust-width"},
      {WSTButtonDispFormat, "display-format"},
      {WSTButtonAutoJust, "justify-auto"},
      {WSTButtonLeftJust, "format-justify-left"},
      {WSTButtonCentered, "format-justify-center"},
      {WSTButtonRightJust, "format-justify-right"},
      {WSTButtonIncDigits, "inc-digits"},
      {WSTButtonDecDigits, "dec-digits"},
      {WSTButtonPlotIn, "plot-in"},
  };
  // Every listed action must already exist, which is why the two creation calls above come first.
  for (const auto& [action, image] : images) SetToolImage(action, QLatin1String(image));
  // The Plot In items show the apex markers, the symbol items their shapes; the symbol button's
  // face shows the chosen shape.
  QAction* const apexItems[] = {tbA1, tbB1, tbC1, tbD1};
  // WSMarkers is indexed 0 to 3 for A to D, so it must hold at least four images.
  for (int k = 0; k < 4; ++k) apexItems[k]->setIcon(QIcon(QPixmap::fromImage(WSMarkers[size_t(k)])));
  for (QAction* s : PopupMenuSymbols->actions())
    s->setIcon(QIcon(QPixmap::fromImage(WSImageListSymbols[size_t(s->data().toInt())])));
  // Shape 2 is the same starting face FormCreate sets.
  SetSymbolButtonImage(2);

  // Into the control bar, at the places the settings give.
  QToolBar* const bars[5] = {WSToolBarStandard, WSToolBarVarCases, WSToolBarWindows, WSToolBarFormat, WSToolBarCodes};
  // Slot i of FToolBarTop and FToolBarLeft belongs to bars[i], so this order must match the order
  // in which those settings are stored.
  for (int i = 0; i < 5; ++i) WSControlBarTop->AddBar(bars[i], FToolBarTop[i], FToolBarLeft[i]);
}

// The Standard, Windows and Variables-and-cases bars.
void TVX_Main::CreateStandardToolBars() {
  NewToolBar(WSToolBarStandard, "WSToolBarStandard");
  ToolButton(WSToolBarStandard, WSTButtonNew, "WSTButtonNew", QStringLiteral("New|Create a new blank DataSheet."),
             [this](QObject* S) { New1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonOpen, "WSTButtonOpen", QStringLiteral("Open|Load an existing data file."),
             [this](QObject* S) { Open1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonSave, "WSTButtonSave",
             QStringLiteral("Save|Save current DataSheet (overwrites any existing file with the same name)."),
             [this](QObject* S) { Save1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonPrint, "WSTButtonPrint", QStringLiteral("Print|Print current DataSheet."),
             [this](QObject* S) { WSPrint1Click(S); });
  WSToolBarStandard->addSeparator();
  ToolButton(WSToolBarStandard, WSTButtonUndo, "WSTButtonUndo",
             QStringLiteral("Undo|Click to undo the last edit operation."), [this](QObject* S) { Undo1Click(S); });
  WSToolBarStandard->addSeparator();
  ToolButton(WSToolBarStandard, WSTButtonCut, "WSTButtonCut",
             QStringLiteral("Cut|Copy selected DataSheet cells to the Clipboard, then clear them."),
             [this](QObject* S) { Cut1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonCopy, "WSTButtonCopy",
             QStringLiteral("Copy|Copy selected DataSheet cells to the Clipboard."),
             [this](QObject* S) { Copy1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonPaste, "WSTButtonPaste",
             QStringLiteral("Paste|Paste Clipboard contents at current location."),
             [this](QObject* S) { PasteBlock1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonClear, "WSTButtonClear",
             QStringLiteral("Clear|Clear selected range of cells."), [this](QObject* S) { Clear1Click(S); });
  WSToolBarStandard->addSeparator();
  ToolButton(WSToolBarStandard, WSTButtonFind, "WSTButtonFind",
             QStringLiteral("Find...|Locate cells containing specific text."), [this](QObject* S) { Find1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonFindNext, "WSTButtonFindNext",
             QStringLiteral("Find Next|Continues last search."), [this](QObject* S) { FindNext1Click(S); });
  ToolButton(
      WSToolBarStandard, WSTButtonReplace, "WSTButtonReplace",
      QStringLiteral("Replace...|Locate cells containing specific text and replace it with something different."),
      [this](QObject* S) { Replace1Click(S); });
  WSToolBarStandard->addSeparator();
  ToolButton(
      WSToolBarStandard, WSTButtonColInsert, "WSTButtonColInsert",
      QStringLiteral("Insert Cols|As many columns as are selected wiil be inserted to the left of current selection."),
      [this](QObject* S) { InsertColumns1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonColDelete, "WSTButtonColDelete",
             QStringLiteral("Delete Cols|Delete selected columns."), [this](QObject* S) { DeleteColumns1Click(S); });
  ToolButton(
      WSToolBarStandard, WSTButtonRowInsert, "WSTButtonRowInsert",
      QStringLiteral("Insert Rows|As many rows as are selected will be inserted on top of the current selection."),
      [this](QObject* S) { InsertRows1Click(S); });
  ToolButton(WSToolBarStandard, WSTButtonRowDelete, "WSTButtonRowDelete",
             QStringLiteral("Delete Rows|Delete selected rows."), [this](QObject* S) { DeleteRows1Click(S); });

  NewToolBar(WSToolBarWindows, "WSToolBarWindows");
  ToolButton(WSToolBarWindows, WSTButtonTxtPad, "WSTButtonTxtPad",
             QStringLiteral("TextPad|Click to display the TextPad window."),
             [this](QObject* S) { WSButtonTxtPadClick(S); });
  ToolButton(WSToolBarWindows, WSTButtonGraphs, "WSTButtonGraphs",
             QStringLiteral("Graphs|Click to display the Graphs window."),
             [this](QObject* S) { WSTButtonGraphsClick(S); });
  ToolButton(WSToolBarWindows, WSTButtonIDE, "WSTButtonIDE",
             QStringLiteral("Script Editor|Click to display the script editor."),
             [this](QObject* S) { WSTButtonIDEClick(S); });
  WSToolBarWindows->addSeparator();
  ToolButton(WSToolBarWindows, WSTButtonMAW, "WSTButtonMAW",
             QStringLiteral("MAW...|Click to start (or bring to forefront) the Matrix Analysis Wizard."),
             [this](QObject* S) { AnalysisWizard1Click(S); });
  // Checkable buttons flip their check on every click. UpdateToolbarStates runs right after the
  // trigger and resets each check to the window's actual state.
  for (QAction* a : {WSTButtonTxtPad, WSTButtonGraphs, WSTButtonIDE, WSTButtonMAW}) {
    a->setCheckable(true);
    // The pressed state follows the rule, not the click.
    connect(a, &QAction::triggered, this, [this] { UpdateToolbarStates(); });
  }

  NewToolBar(WSToolBarVarCases, "WSToolBarVarCases");
  ToolButton(WSToolBarVarCases, WSTButtonTag, "WSTButtonTag", QStringLiteral("Tag|Tags selected range of cases."),
             [this](QObject* S) { WSTButtonsTagUntagClick(S); });
  ToolButton(WSToolBarVarCases, WSTButtonUntag, "WSTButtonUntag",
             QStringLiteral("Untag|Untags selected range of cases."),
             [this](QObject* S) { WSTButtonsTagUntagClick(S); });
  // Tag, Untag and the separator after them are built and still enabled by the rules, but are
  // never shown on this bar.
  QAction* hiddenSep = WSToolBarVarCases->addSeparator();
  for (QAction* a : {WSTButtonTag, WSTButtonUntag, hiddenSep}) a->setVisible(false);
  ToolButton(WSToolBarVarCases, WSTButtonMapping, "WSTButtonMapping",
             QStringLiteral("Map...|Perform coordinate mapping."), [this](QObject* S) { LinearMapping1Click(S); });
  WSToolBarVarCases->addSeparator();
  ToolButton(WSToolBarVarCases, WSTButtonSendToMAW, "WSTButtonSendToMAW",
             QStringLiteral("Add to MAW|Add currently selected cases to the MAW input matrix."),
             [this](QObject* S) { SendToMWizard1Click(S); });
  WSToolBarVarCases->addSeparator();
  ToolButton(WSToolBarVarCases, WSTButtonSort, "WSTButtonSort",
             QStringLiteral("Sort on Variable...|Sort cases based on the contents of any variable."),
             [this](QObject* S) { SortClick(S); });
  ToolButton(WSToolBarVarCases, WSTButtonFilter, "WSTButtonFilter",
             QStringLiteral("Filter on variable...|Filter cases based on the contents of any variable."),
             [this](QObject* S) { Filter1Click(S); });
}

// The Format and Codes bars.
void TVX_Main::CreateFormatToolBars() {
  NewToolBar(WSToolBarFormat, "WSToolBarFormat");
  ToolButton(WSToolBarFormat, WSTButtonSheetFont, "WSTButtonSheetFont",
             QStringLiteral("Datasheet font...|Change the font used by the Datasheet."),
             [this](QObject* S) { Font1Click(S); });
  ToolButton(WSToolBarFormat, WSTButtonAdjustWidth, "WSTButtonAdjustWidth",
             QStringLiteral("Adjust|Adjusts widths of selected columns to widest cell."),
             [this](QObject* S) { AdjustColWidths1Click(S); });
  ToolButton(WSToolBarFormat, WSTButtonDispFormat, "WSTButtonDispFormat",
             QStringLiteral("Display format...|Change the display format of selected variables."),
             [this](QObject* S) { VarDispFormat1Click(S); });
  WSToolBarFormat->addSeparator();
  ToolButton(WSToolBarFormat, WSTButtonAutoJust, "WSTButtonAutoJust",
             QStringLiteral("Auto|Cells in selected columns will be left, center or right-aligned according to their "
                            "content."),
             [this](QObject* S) { WSTButtonJustClick(S); });
  ToolButton(WSToolBarFormat, WSTButtonLeftJust, "WSTButtonLeftJust",
             QStringLiteral("Left justified|Cells in selected columns will be left-aligned."),
             [this](QObject* S) { WSTButtonJustClick(S); });
  ToolButton(WSToolBarFormat, WSTButtonCentered, "WSTButtonCentered",
             QStringLiteral("Centered|Cells in selected columns will be center-aligned."),
             [this](QObject* S) { WSTButtonJustClick(S); });
  ToolButton(WSToolBarFormat, WSTButtonRightJust, "WSTButtonRightJust",
             QStringLiteral("Right justified|Cells in selected columns will be right-aligned."),
             [this](QObject* S) { WSTButtonJustClick(S); });
  WSToolBarFormat->addSeparator();
  ToolButton(
      WSToolBarFormat, WSTButtonIncDigits, "WSTButtonIncDigits",
      QStringLiteral("Increase digits|Increase decimal digits of numbers displayed in fixed or exponent format."),
      [this](QObject* S) { WSTButtonIncDecDigitsClick(S); });
  ToolButton(
      WSToolBarFormat, WSTButtonDecDigits, "WSTButtonDecDigits",
      QStringLiteral("Decrease digits|Decrease decimal digits of numbers displayed in fixed or exponent format."),
      [this](QObject* S) { WSTButtonIncDecDigitsClick(S); });
  WSToolBarFormat->addSeparator();
  // Its four items get apex-marker icons in CreateToolBars. Together with the Variables menu and
  // the pop-up's Plot In sets, they all call PMPlotInApexClick.
  PopupMenuPlotIn = new QMenu(this);
  PopupMenuPlotIn->setObjectName(QStringLiteral("PopupMenuPlotIn"));
  MenuItem(PopupMenuPlotIn, tbA1, "tbA1", QStringLiteral("A"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PopupMenuPlotIn, tbB1, "tbB1", QStringLiteral("B"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PopupMenuPlotIn, tbC1, "tbC1", QStringLiteral("C"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PopupMenuPlotIn, tbD1, "tbD1", QStringLiteral("D"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  // The face runs nothing; the arrow offers the apexes.
  ToolButton(WSToolBarFormat, WSTButtonPlotIn, "WSTButtonPlotIn",
             QStringLiteral("Plot in...|Click down arrow to select an apex for the currently selected variable."),
             nullptr);
  WSTButtonPlotIn->setMenu(PopupMenuPlotIn);
  // MenuButtonPopup splits the button. The face triggers the action, which has no handler here,
  // and the arrow opens the apex menu.
  if (auto* tb = qobject_cast<QToolButton*>(WSToolBarFormat->widgetForAction(WSTButtonPlotIn)))
    tb->setPopupMode(QToolButton::MenuButtonPopup);

  NewToolBar(WSToolBarCodes, "WSToolBarCodes");
  WSColorPickerBtnColorCodes = new TColorPickerButton(WSToolBarCodes);
  WSColorPickerBtnColorCodes->setObjectName(QStringLiteral("WSColorPickerBtnColorCodes"));
  WSColorPickerBtnColorCodes->SetMoreColorsCaption(QStringLiteral("&More colors..."));
  WSColorPickerBtnColorCodes->setToolTip(QStringLiteral("Insert color code"));
  WSColorPickerBtnColorCodes->setStatusTip(
      QStringLiteral("Click to insert the chosen color code into selected cells."));
  WSColorPickerBtnColorCodes->setProperty(
      "Hint", QStringLiteral("Insert color code|Click to insert the chosen color code into selected cells."));
  // The color picker is a widget, not an action, so it calls ::RunCommand directly with a fixed
  // command name and the same memory report and state callbacks.
  WSColorPickerBtnColorCodes->OnClick = [this](QObject* S) {
    ::RunCommand(
        QStringLiteral("Insert color code"), [&] { WSColorPickerBtnColorCodesClick(S); },
        [this](const QString& Name, bool Changed) { ReportNoMemory(Name, Changed); },
        [this] { return SheetModel().DocumentState(); });
  };
  // The picker asks for a hint per color cell, and the handler below answers for any cell.
  WSColorPickerBtnColorCodes->OnHint = [this](QObject* S, int Cell, QString& Hint) {
    WSColorPickerBtnColorCodesHint(S, Cell, Hint);
  };
  // The returned action stands for the picker on the toolbar, so the picker can be shown or hidden
  // through it like any button.
  WSColorPickerBtnColorCodesAction = WSToolBarCodes->addWidget(WSColorPickerBtnColorCodes);
  WSToolBarCodes->addSeparator();
  PopupMenuSymbols = new QMenu(this);
  PopupMenuSymbols->setObjectName(QStringLiteral("PopupMenuSymbols"));
  // Builds 19 items, 0 to 18, each named "S<n>" with n as its data. That data later picks the
  // item's icon and tells MenuSymbClick which symbol was chosen.
  for (int n = 0; n <= 18; ++n) {
    QAction* s = PopupMenuSymbols->addAction(QString::number(n));
    s->setObjectName(QStringLiteral("S%1").arg(n));
    s->setData(n);
    connect(s, &QAction::triggered, this, [this, s] { RunCommand(s, [this](QObject* S) { MenuSymbClick(S); }); });
  }
  ToolButton(WSToolBarCodes, WSTButtonSymbCodes, "WSTButtonSymbCodes",
             QStringLiteral("Insert symbol code|Click to insert the chosen symbol code into selected cell(s)."),
             [this](QObject* S) { WSTButtonSymbCodesClick(S); });
  // As with Plot In, the arrow opens the symbol list. Here the face does act, running
  // WSTButtonSymbCodesClick.
  WSTButtonSymbCodes->setMenu(PopupMenuSymbols);
  if (auto* tb = qobject_cast<QToolButton*>(WSToolBarCodes->widgetForAction(WSTButtonSymbCodes)))
    tb->setPopupMode(QToolButton::MenuButtonPopup);
}

// The sheet's pop-up menu.
void TVX_Main::CreateSheetPopupMenu() {
  WSPopupMenu1 = new QMenu(this);
  WSPopupMenu1->setObjectName(QStringLiteral("WSPopupMenu1"));
  QMenu* pm = WSPopupMenu1;
  MenuItem(pm, PMSelectinPlot1, "PMSelectinPlot1", QStringLiteral("Select in Plot"), QString(),
           [this](QObject* S) { PMSelectinPlot1Click(S); });
  pm->addSeparator();
  SubMenu(pm, PMVariables, "PMVariables", QStringLiteral("Variables"), QString());
  MenuItem(PMVariables, PMTagVar, "PMTagVar", QStringLiteral("Add to System Set"), QString(),
           [this](QObject* S) { TagUntagCols(S); });
  MenuItem(PMVariables, PMUntagVar, "PMUntagVar", QStringLiteral("Remove from System Set"), QString(),
           [this](QObject* S) { TagUntagCols(S); });
  PMVariables->addSeparator();
  MenuItem(PMVariables, PMDisplayFormat1, "PMDisplayFormat1", QStringLiteral("Display Format..."), QString(),
           [this](QObject* S) { VarDispFormat1Click(S); });
  MenuItem(PMVariables, PMRenameCol1, "PMRenameCol1", QStringLiteral("Rename"), QString(),
           [this](QObject* S) { RenameCol1Click(S); });
  SubMenu(PMVariables, PMPlotIn1, "PMPlotIn1", QStringLiteral("Plot In"), QString());
  MenuItem(PMPlotIn1, PMA1, "PMA1", QStringLiteral("A"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PMPlotIn1, PMB1, "PMB1", QStringLiteral("B"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PMPlotIn1, PMC1, "PMC1", QStringLiteral("C"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  MenuItem(PMPlotIn1, PMD1, "PMD1", QStringLiteral("D"), QString(), [this](QObject* S) { PMPlotInApexClick(S); });
  pm->addSeparator();
  SubMenu(pm, PMCases, "PMCases", QStringLiteral("Cases"), QString());
  MenuItem(PMCases, PMTagCase, "PMTagCase", QStringLiteral("Tag"), QString(), [this](QObject* S) { TagUntagCases(S); });
  MenuItem(PMCases, PMUntagCase, "PMUntagCase", QStringLiteral("Untag"), QString(),
           [this](QObject* S) { TagUntagCases(S); });
  MenuItem(PMCases, PMSendMW1, "PMSendMW1", QStringLiteral("Add to the MA&W Input Matrix"), QString(),
           [this](QObject* S) { SendToMWizard1Click(S); });
  pm->addSeparator();
  MenuItem(pm, PMCut, "PMCut", QStringLiteral("Cut"), QString(), [this](QObject* S) { Cut1Click(S); });
  MenuItem(pm, PMCopy, "PMCopy", QStringLiteral("Copy"), QString(), [this](QObject* S) { Copy1Click(S); });
  MenuItem(pm, PMPaste, "PMPaste", QStringLiteral("Paste"), QString(), [this](QObject* S) { PasteBlock1Click(S); });
  MenuItem(pm, PMPasteInsert, "PMPasteInsert", QStringLiteral("Paste Insert"),
           QStringLiteral("Inserts data in the Clipboard as new rows or columns."),
           [this](QObject* S) { PasteInsert1Click(S); });
  MenuItem(pm, PMClear, "PMClear", QStringLiteral("Clear"), QString(), [this](QObject* S) { Clear1Click(S); });
  pm->addSeparator();
  // Reads the stored "Hint" of the matching main-menu item and keeps its long part. Those hints
  // have no bar, so the whole text is copied. This only works once CreateSheetMenus has made the
  // twins.
  auto twin = [](QAction* Twin) { return LongHint(Twin->property("Hint").toString()); };
  MenuItem(pm, PMColAdd1, "PMColAdd1", QStringLiteral("Add"), QString(), [this](QObject* S) { AddColumns1Click(S); });
  MenuItem(pm, PMColInsert1, "PMColInsert1", QStringLiteral("Insert"), twin(InsertColumns1),
           [this](QObject* S) { InsertColumns1Click(S); });
  MenuItem(pm, PMColDelete1, "PMColDelete1", QStringLiteral("Delete"), twin(DeleteColumns1),
           [this](QObject* S) { DeleteColumns1Click(S); });
  MenuItem(pm, PMRowAdd1, "PMRowAdd1", QStringLiteral("Add"), twin(AddRows1), [this](QObject* S) { AddRows1Click(S); });
  MenuItem(pm, PMRowInsert1, "PMRowInsert1", QStringLiteral("Insert"), twin(InsertRows1),
           [this](QObject* S) { InsertRows1Click(S); });
  MenuItem(pm, PMRowDelete1, "PMRowDelete1", QStringLiteral("Delete"), twin(DeleteRows1),
           [this](QObject* S) { DeleteRows1Click(S); });
  MenuItem(pm, PMHide1, "PMHide1", QStringLiteral("Hide"), twin(Hide1), [this](QObject* S) { PMHide1Click(S); });
  MenuItem(pm, PMUnhide1, "PMUnhide1", QStringLiteral("Show"), twin(Unhide1),
           [this](QObject* S) { PMUnhide1Click(S); });
  pm->addSeparator();
  MenuItem(pm, PMLockPanes, "PMLockPanes", QStringLiteral("Lock Panes"), twin(LockPanes1),
           [this](QObject* S) { LockPanes1Click(S); });
  // The pop-up's rules run as it opens, from a fresh ReadState snapshot, like the main menus.
  connect(pm, &QMenu::aboutToShow, this, [this] { WSPopupMenu1Popup(WSPopupMenu1); });
  // With the custom policy, the sheet emits a signal instead of using a built-in menu. The point
  // arrives in sheet coordinates and is mapped to global coordinates for popup.
  ZVDataSheet1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ZVDataSheet1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& P) { WSPopupMenu1->popup(ZVDataSheet1->mapToGlobal(P)); });
  // The tip and status tip share one text, and the status tip is what the router forwards to the
  // hint panel.
  ZVDataSheet1->setToolTip(QStringLiteral("DataSheet grid. Double-click or press Enter to edit cells."));
  ZVDataSheet1->setStatusTip(QStringLiteral("DataSheet grid. Double-click or press Enter to edit cells."));
}

void TVX_Main::CreateStatusBar() {
  WSStatusBar = new QStatusBar(this);
  WSStatusBar->setObjectName(QStringLiteral("WSStatusBar"));
  WSStatusBar->setSizeGripEnabled(true);
  // Two sunken panels are created. Panel 0 shows the case counts, and panel 1 shows the current
  // hint written by AppShowHint.
  for (int i = 0; i < 2; ++i) {
    WSStatusPanels[i] = new QLabel(WSStatusBar);
    WSStatusPanels[i]->setFrameShape(QFrame::Panel);
    WSStatusPanels[i]->setFrameShadow(QFrame::Sunken);
  }
  WSStatusPanels[0]->setAlignment(Qt::AlignCenter);
  // Starts at the designed width. UpdateCaseCounts widens it when the text needs more room.
  WSStatusPanels[0]->setFixedWidth(kCaseCountsWidth);
  WSStatusPanels[1]->setMinimumWidth(50);
  WSStatusBar->addWidget(WSStatusPanels[0]);
  // Stretch 1 gives the hint panel all the status bar width the count panel does not use.
  WSStatusBar->addWidget(WSStatusPanels[1], 1);
  setStatusBar(WSStatusBar);
}

void TVX_Main::DestroyCommandSurface() {
  // The window's own teardown raises events that the router must not see.
  delete FRouter;
  FRouter = nullptr;
}

// ---- creation ----

void TVX_Main::FormCreate(QObject*) {
  // The sheet keeps its own font (a preference); only the window's other controls take the form font.
  const QFont sheetFont = ZVDataSheet1->font();
  SetFormFont(this);
  ZVDataSheet1->setFont(sheetFont);
  // The trailing separator lets paths be built by plain appending, as with "SCRIPTS/" below.
  FProgramDir = WithSeparator(QCoreApplication::applicationDirPath());
  FFirstNew = true;
  // Blue is the starting color code, and shape 2 the starting symbol face.
  WSColorPickerBtnColorCodes->SetColor(clBlue);
  SetSymbolButtonImage(2);
  // Until the preferences are read, the scripts folder is the program's own.
  if (FScriptDir.isEmpty()) FScriptDir = FProgramDir + QStringLiteral("SCRIPTS/");
  FGraphsLinked = false;
  // Idle and hint handlers: the router created with the command surface.
  LoadPreferences();
  // The window starts with a blank sheet, with the window itself as Sender.
  New1Click(this);
  BuildScriptsMenu();
  // One idle pass sets every button and the case counts before the first user input arrives.
  ScheduleIdle();
}

// ---- idle and hints ----

void TVX_Main::ScheduleIdle() {
  // Collapses any number of requests made before the event loop runs into one pass.
  if (FIdlePending) return;
  FIdlePending = true;
  // A zero-delay timer runs the pass after the events already queued. The flag is cleared before
  // AppIdle, so a request made during the pass schedules a new one.
  QTimer::singleShot(0, this, [this] {
    FIdlePending = false;
    bool done = true;
    AppIdle(this, done);
  });
}

void TVX_Main::AppIdle(QObject*, bool&) {
  // The loops that pump messages inside a running operation process pending messages only.
  if (VX_MWiz && VX_MWiz->Busy()) return;
  if (CommandLinks.ScriptPaused && CommandLinks.ScriptPaused()) return;
  // The data window's own buttons and case counts go first. Each other window is refreshed only
  // while it is visible or open, so hidden windows cost nothing.
  UpdateToolbarStates();
  if (VX_Graphs && VX_Graphs->isVisible()) VX_Graphs->UpdateToolbar();
  if (VX_Txt && VX_Txt->isVisible()) VX_Txt->UpdateToolbar();
  if (VX_Settings && VX_Settings->isVisible()) VX_Settings->UpdateEnabledStates();
  if (FMAWOpen && VX_MWiz) VX_MWiz->UpdateControls();
  if (FScriptEditorOpen && CommandLinks.UpdateScriptEditor) CommandLinks.UpdateScriptEditor();
}

void TVX_Main::AppShowHint(QObject*) {
  QWidget* active = QApplication::activeWindow();
  // The graphs window's hint panel is its third status panel. Without the graphs window there is
  // none.
  QLabel* graphsPanel = VX_Graphs ? VX_Graphs->GStatusPanels[2] : nullptr;
  // The hint shows in the active window's panel, and the other window's panel is cleared. When
  // neither window is active, both panels keep their text.
  if (active == this) {
    WSStatusPanels[1]->setText(CurrentHint);
    if (graphsPanel) graphsPanel->setText(QString());
  }
  if (VX_Graphs && active == VX_Graphs) {
    WSStatusPanels[1]->setText(QString());
    if (graphsPanel) graphsPanel->setText(CurrentHint);
  }
}

// Every cell gets the same single-space hint, whatever its index.
void TVX_Main::WSColorPickerBtnColorCodesHint(QObject*, int, QString& Hint) { Hint = QStringLiteral(" "); }

// ---- rules ----

namespace {

// A fresh snapshot is read on every call, so each rule pass reflects the sheet, clipboard and
// windows as they are at that moment.
TDataWindowState ReadState(TVX_Main* M) {
  TDataWindowState s;
  TZVDataSheet* g = M->ZVDataSheet1;
  s.ReadOnly = g->Read_Only();
  s.Editing = g->EditorMode();
  // Editor fields are read only while a cell is being edited. Otherwise they keep the snapshot's
  // defaults, as they do when no in-place editor is returned.
  if (s.Editing) {
    if (QLineEdit* e = g->InplaceEditor()) {
      s.EditorHasSelection = e->hasSelectedText();
      s.EditorCanUndo = e->isUndoAvailable();
    }
  }
  s.Selection = g->SelStatus();
  s.ClipKind = g->ClipKind();
  s.ClipboardHasText = ClipboardHasText();
  s.HasSearchText = !g->SearchText().isEmpty();
  // Panes count as locked only above one fixed column or row. For example, FixedCols 1 and
  // FixedRows 1 is unlocked, and FixedRows 2 is locked.
  s.PanesLocked = g->FixedCols() > 1 || g->FixedRows() > 1;
  s.UndoKind = g->GetUndoKind();
  s.GraphsLinked = M->GraphsLinked();
  s.WizardOpen = M->MAWOpen();
  // The page index is read only with the wizard open and present.
  if (s.WizardOpen && VX_MWiz) s.WizardPage = VX_MWiz->ActivePageIndex();
  s.ScriptEditorOpen = M->ScriptEditorOpen();
  // isHidden reflects an explicit hide only. The toolbar therefore still counts as shown while the
  // window itself is minimized or not yet visible.
  s.ToolbarShown = !M->WSControlBarTop->isHidden();
  s.TextPadShown = VX_Txt && VX_Txt->isVisible();
  // True once BuildScriptsMenu has listed at least one script.
  s.ScriptsListed = !M->Execute1->actions().isEmpty();
  return s;
}

void SetEnabled(std::initializer_list<QAction*> Actions, bool On) {
  for (QAction* a : Actions) a->setEnabled(On);
}
void SetVisible(std::initializer_list<QAction*> Actions, bool On) {
  for (QAction* a : Actions) a->setVisible(On);
}

}  // namespace

void TVX_Main::MainMMenuClick(QObject* Sender) { UpdateMenuStates(Sender); }

void TVX_Main::UpdateMenuStates(QObject* Menu) {
  // Callers may pass either a top menu or its menu action, as the router's TShortcutItem::Top or
  // the aboutToShow sender. An action with a menu is turned into that menu.
  if (auto* a = qobject_cast<QAction*>(Menu); a && a->menu()) Menu = a->menu();
  // Only the branch for the given menu is applied. Items in other menus keep their last state
  // until their own menu opens or one of their keys is pressed.
  const TDataWindowCommands c = DataWindowCommands(ReadState(this));
  if (Menu == File1) {
    New1->menuAction()->setEnabled(c.New);
    SetEnabled({Open1, Reopen1->menuAction()}, c.Open);
  } else if (Menu == Edit1) {
    Undo1->setEnabled(c.Undo);
    // An empty caption leaves the item's last caption in place.
    if (!c.UndoCaption.isEmpty()) Undo1->setText(c.UndoCaption);
    Copy1->setEnabled(c.Copy);
    Cut1->setEnabled(c.Cut);
    Clear1->setEnabled(c.Clear);
    SetEnabled({PasteBlock1, PasteFile1}, c.Paste);
    PasteInsert1->setEnabled(c.PasteInsert);
    Find1->setEnabled(c.Find);
    FindNext1->setEnabled(c.FindNext);
    Replace1->setEnabled(c.Replace);
  } else if (Menu == View1) {
    Toolbar1->setChecked(c.ToolbarChecked);
  } else if (Menu == DataSheet1) {
    ColumnWidths1->menuAction()->setEnabled(c.FormatColumns);
    // Column and row items are hidden, not greyed, when the rule is off.
    SetVisible({AddColumns1, InsertColumns1, DeleteColumns1}, c.EditColumns);
    SetVisible({AddRows1, InsertRows1, DeleteRows1}, c.EditRows);
    SetVisible({Hide1, Unhide1}, c.HideUnhide);
    LockPanes1->setEnabled(c.LockPanes);
    // The lock caption is always replaced, so it can switch between setting and clearing panes.
    LockPanes1->setText(c.LockPanesCaption);
  } else if (Menu == Cases1) {
    Sort1->setEnabled(c.Sort);
    SetEnabled({TagCase1, UntagCase1, ToggleSelCases1}, c.TagCases);
    LinearMapping1->setEnabled(c.Mapping);
    SendToMWizard1->setEnabled(c.SendToWizard);
  } else if (Menu == Variables1) {
    SetEnabled({MakeSystemSet1, TagVar1, UntagVar1}, c.TagVariables);
    RenameCol1->setEnabled(c.RenameColumn);
    VarDispFormat1->setEnabled(c.FormatColumns);
    PlotIn1->menuAction()->setEnabled(c.PlotIn);
  } else if (Menu == Matrix1) {
    SVD1->setEnabled(c.SVD);
    AnalysisWizard1->setEnabled(c.Wizard);
    AnalysisWizard1->setChecked(c.WizardChecked);
  } else if (Menu == Script1) {
    Execute1->menuAction()->setEnabled(c.RunScript);
  } else if (Menu == Window1) {
    GraphsWindow1->setChecked(c.GraphsChecked);
    TextPad1->setChecked(c.TextPadChecked);
    ScriptEditor1->setEnabled(c.ScriptEditor);
    ScriptEditor1->setChecked(c.ScriptEditorChecked);
  }
}

void TVX_Main::WSPopupMenu1Popup(QObject*) {
  const TDataWindowCommands c = DataWindowCommands(ReadState(this));
  const TDataWindowCommands::TPopup& p = c.Popup;
  PMSelectinPlot1->setVisible(p.SelectInPlotShown);
  // Select in Plot is enabled only when the selection's top row is tagged and the graphs window
  // exists and plots that row. Other selected rows are not checked.
  if (p.SelectInPlotShown) {
    const int row = ZVDataSheet1->Selection().Top;
    PMSelectinPlot1->setEnabled(ZVDataSheet1->IsRowTagged(row) && VX_Graphs && VX_Graphs->IsCasePlotted(row));
  }
  PMVariables->menuAction()->setVisible(p.VariablesShown);
  SetEnabled({PMTagVar, PMUntagVar}, p.TagVariables);
  PMRenameCol1->setEnabled(p.RenameColumn);
  PMPlotIn1->menuAction()->setVisible(p.PlotInShown);
  PMCases->menuAction()->setVisible(p.CasesShown);
  PMSendMW1->setEnabled(p.SendToWizard);
  PMCopy->setEnabled(p.Copy);
  PMCut->setEnabled(p.Cut);
  PMClear->setEnabled(p.Clear);
  PMPaste->setEnabled(p.Paste);
  PMPasteInsert->setEnabled(p.PasteInsert);
  // Column and row items are shown by selection kind but enabled together by one rule.
  SetVisible({PMColAdd1, PMColInsert1, PMColDelete1}, p.ColumnsShown);
  SetVisible({PMRowAdd1, PMRowInsert1, PMRowDelete1}, p.RowsShown);
  SetEnabled({PMColAdd1, PMColInsert1, PMColDelete1, PMRowAdd1, PMRowInsert1, PMRowDelete1}, p.EditLines);
  SetVisible({PMHide1, PMUnhide1}, p.HideUnhide);
  PMLockPanes->setEnabled(p.LockPanes);
  // The caption comes from the shared result, the same one the DataSheet menu uses.
  PMLockPanes->setText(c.LockPanesCaption);
}

void TVX_Main::UpdateToolbarStates() {
  const TDataWindowCommands c = DataWindowCommands(ReadState(this));
  WSTButtonNew->setEnabled(c.New);
  WSTButtonOpen->setEnabled(c.Open);
  WSTButtonUndo->setEnabled(c.Undo);
  // Only the short half changes, to the undo caption. The status-bar sentence stays fixed.
  if (!c.UndoCaption.isEmpty())
    SetHint(WSTButtonUndo, c.UndoCaption + QStringLiteral("|Undo the last edit operation."));
  WSTButtonCopy->setEnabled(c.Copy);
  WSTButtonCut->setEnabled(c.Cut);
  WSTButtonClear->setEnabled(c.Clear);
  WSTButtonPaste->setEnabled(c.Paste);
  WSTButtonFind->setEnabled(c.Find);
  WSTButtonFindNext->setEnabled(c.FindNext);
  WSTButtonReplace->setEnabled(c.Replace);
  SetEnabled({WSTButtonColInsert, WSTButtonColDelete}, c.EditColumns);
  SetEnabled({WSTButtonRowInsert, WSTButtonRowDelete}, c.EditRows);

  WSTButtonTxtPad->setChecked(c.TextPadChecked);
  WSTButtonGraphs->setChecked(c.GraphsChecked);
  WSTButtonIDE->setEnabled(c.ScriptEditor);
  WSTButtonIDE->setChecked(c.ScriptEditorChecked);
  WSTButtonMAW->setEnabled(c.Wizard);
  WSTButtonMAW->setChecked(c.WizardChecked);

  // These buttons are hidden on their toolbar but still follow the rule.
  SetEnabled({WSTButtonTag, WSTButtonUntag}, c.TagButtons);
  WSTButtonMapping->setEnabled(c.Mapping);
  WSTButtonSendToMAW->setEnabled(c.SendToWizard);
  WSTButtonSort->setEnabled(c.Sort);
  SetEnabled({WSTButtonAdjustWidth, WSTButtonDispFormat, WSTButtonAutoJust, WSTButtonLeftJust, WSTButtonCentered,
              WSTButtonRightJust, WSTButtonIncDigits, WSTButtonDecDigits},
             c.FormatColumns);
  WSTButtonPlotIn->setEnabled(c.PlotIn);

  // The color picker and symbol button are enabled together by one rule.
  WSColorPickerBtnColorCodes->setEnabled(c.CodeButtons);
  WSTButtonSymbCodes->setEnabled(c.CodeButtons);
  // Runs on every idle pass, so the counts follow tagging and row changes.
  UpdateCaseCounts();
}

void TVX_Main::UpdateCaseCounts() {
  QLabel* panel = WSStatusPanels[0];
  // The text is the tagged count, then " : ", then RowCount minus one. For example, 12 tagged with
  // RowCount 41 gives "12 : 40".
  const QString text = QString::number(ZVDataSheet1->TaggedRowCount()) + QStringLiteral(" : ") +
                       QString::number(ZVDataSheet1->RowCount() - 1);
  // Idle passes run often. Returning on unchanged text avoids a status bar relayout every time.
  if (text == panel->text()) return;
  panel->setText(text);
  // Large counts widen the panel so that they show whole; it never gets narrower than designed.
  const int need = panel->fontMetrics().horizontalAdvance(text) + 2 * panel->frameWidth() + 8;
  panel->setFixedWidth(std::max(kCaseCountsWidth, need));
}

// ---- Script > Run ----

void TVX_Main::BuildScriptsMenu() {
  // Old entries are removed first, and deleteLater keeps each action alive until control returns
  // to the event loop.
  for (QAction* a : Execute1->actions()) {
    Execute1->removeAction(a);
    a->deleteLater();
  }
  // With no folder set, the Run list stays empty.
  if (FScriptDir.isEmpty()) return;
  const QDir dir(FScriptDir);
  // Lists every "*.vxr" file in the folder, including hidden and system files, sorted by name
  // without regard to case. Subfolders are not searched.
  const QStringList names = dir.entryList({QStringLiteral("*.vxr")}, QDir::Files | QDir::Hidden | QDir::System,
                                          QDir::Name | QDir::IgnoreCase);
  for (const QString& name : names) {
    // The caption is the bare file name, and ExecuteCommandClick rebuilds the path from it.
    auto* a = new QAction(name, this);
    connect(a, &QAction::triggered, this,
            [this, a] { RunCommand(a, [this, a](QObject*) { ExecuteCommandClick(a); }); });
    Execute1->addAction(a);
  }
}

void TVX_Main::ExecuteCommandClick(QAction* Item) {
  QString name = Item->text();
  // Menus treat '&' as a mnemonic mark, so it is removed from the caption. The name is then
  // appended to FScriptDir with no separator added, which relies on the folder ending in one, as
  // WithSeparator and the default give.
  name.remove(QLatin1Char('&'));
  // Without the script link set, choosing a script does nothing.
  if (CommandLinks.RunScriptFile) CommandLinks.RunScriptFile(FScriptDir + name);
}

void TVX_Main::RefreshCommandList1Click(QObject*) { BuildScriptsMenu(); }

void TVX_Main::CommandFolder1Click(QObject*) {
  QString folder = FScriptDir;
  // The dialog starts at the current folder. Cancelling leaves the folder and the Run list
  // untouched.
  if (!UiServices().SelectDirectory(QStringLiteral("Scripts Folder"), folder)) return;
  // The separator is added before storing, so later appends form valid paths.
  FScriptDir = WithSeparator(folder);
  BuildScriptsMenu();
}

// ---- window, help and developer commands ----

void TVX_Main::WSTButtonGraphsClick(QObject*) {
  // Three cases apply. A linked graphs window is brought forward. Otherwise the connect hook runs
  // if set, and failing that, the graphs window's own Connect.
  if (FGraphsLinked) {
    if (VX_Graphs) {
      VX_Graphs->show();
      VX_Graphs->raise();
    }
  } else if (OnGraphsConnect) {
    OnGraphsConnect();
  } else if (VX_Graphs) {
    VX_Graphs->Connect();
  }
}

void TVX_Main::WSButtonTxtPadClick(QObject*) {
  // Without the TextPad window, the command does nothing.
  if (!VX_Txt) return;
  VX_Txt->show();
  VX_Txt->raise();
}

void TVX_Main::ScriptEditor1Click(QObject*) {
  // Any open cell editor is hidden first, so the sheet is not left mid-edit while the script
  // editor takes over.
  if (ZVDataSheet1->EditorMode()) ZVDataSheet1->HideEditor();
  if (CommandLinks.ShowScriptEditor) CommandLinks.ShowScriptEditor();
}

void TVX_Main::WSTButtonIDEClick(QObject* Sender) { ScriptEditor1Click(Sender); }

void TVX_Main::AnalysisWizard1Click(QObject*) { OpenAnalysisWizard(this); }

// Flips visibility by the current hidden state. The View menu's check catches up from the rule the
// next time the menu opens.
void TVX_Main::Toolbar1Click(QObject*) { WSControlBarTop->setVisible(WSControlBarTop->isHidden()); }

void TVX_Main::HelpTopics1Click(QObject*) {
  // A help link set elsewhere takes precedence. Without it, the platform's help contents open.
  if (CommandLinks.HelpContents)
    CommandLinks.HelpContents();
  else
    UiServices().HelpContents();
}

void TVX_Main::Quickstart1Click(QObject*) { UiServices().HelpContext(1010); }

void TVX_Main::ProductWebsiteClick(QObject*) {
  const QString url = ProgramWebAddress();
  // A URL link set elsewhere takes precedence over opening the address through the desktop
  // services.
  if (CommandLinks.OpenUrl)
    CommandLinks.OpenUrl(url);
  else
    QDesktopServices::openUrl(QUrl(url));
}

void TVX_Main::SaveTBImages1Click(QObject*) {
  // Written by the program's one write path, like every other file it makes.
  auto save = [](const QImage& Strip, const QString& Name) {
    // A null strip, from a window without toolbar icons or an absent graphs window, writes no
    // file.
    if (Strip.isNull()) return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The strip is encoded as an 8-bit indexed BMP into memory, so the file is written in one step
    // afterwards.
    Strip.convertToFormat(QImage::Format_Indexed8).save(&buffer, "BMP");
    QString error;
    // A failed write is reported to the user and the second file is still attempted.
    if (!WriteFileAtomic(Name, bytes, &error)) ShowFileWriteError(Name, error);
  };
  // Relative names place both files in the current working directory.
  save(ToolbarStrip(this), QStringLiteral("WSToolBar.bmp"));
  save(ToolbarStrip(VX_Graphs), QStringLiteral("GToolBar.bmp"));
}
