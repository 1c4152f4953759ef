/*
 * Runs a five-page matrix analysis wizard in a tool window beside the data sheet. The pages cover
 * column labels, the case list, SVD set-up with optional row weights, choice and testing of a
 * model rank, and reaction analyses on a working matrix. Next runs the step of the current page,
 * and each step fills the shared matrices the next page reads: input and tolerances, then U, V and
 * singular values, then the model matrix. The flags FInputChanged, FSvdNeeded, FWeightsChanged and
 * FReacGridReset let a step skip work when the user returns with nothing changed. Report text goes
 * through FReport to the TextPad via Links. While the wizard is open the sheet is kept read-only,
 * and closing it restores the sheet.
 */
#include "matrix/VxMWiz.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

#include "components/ProgramPlacements.h"
#include "components/ZVDataSheet.h"
#include "components/ZVGLPaintBox.h"
#include "matrix/SvdReport.h"
#include "matrix/VXMWOptions.h"
#include "matrix/vxMWErrMatrix.h"
#include "platform/AppPaths.h"
#include "platform/Colors.h"
#include "platform/Commands.h"
#include "platform/DateTimeUtil.h"
#include "platform/DialogParts.h"
#include "platform/EditTextDelegate.h"
#include "platform/FormFont.h"
#include "platform/IniFile.h"
#include "platform/MathUtil.h"
#include "platform/RealSpinEdit.h"
#include "platform/SysUtils.h"
#include "platform/ToolImages.h"
#include "platform/UiServices.h"
#include "platform/WaitCursor.h"

// Points to the live wizard: the constructor sets it, and the destructor clears it only while it
// still points there.
TVX_MWiz* VX_MWiz = nullptr;

namespace {

// Background shared by the read-only panels, list and fixed grid cells.
constexpr TColor kLightColor = 0xBAF0F8;
// Indexed by page 0..4; the Help button and F1 both look up the current page here.
constexpr int kHelpContexts[5] = {7020, 7030, 7040, 7050, 7060};
// F1 uses these two instead of the page's own context while the mouse is over the plot or the tool
// bar.
constexpr int kPlotHelpContext = 70502;
constexpr int kToolBarHelpContext = 70202;
// First item of both column combos; index 0 therefore means no column.
const QString kNone = QStringLiteral("None");

QString GeneralText(double X) { return FloatToStr(X); }
// Used with 6 digits in the threshold edit, 15 in the numeric-zero panel and 5 in the singular
// value grid.
QString ExponentText(double X, int Digits) { return FloatToStrF(X, ffExponent, Digits, 0); }

void SetPanelColor(QWidget* W, TColor Color, QPalette::ColorRole Role = QPalette::Base) {
  QPalette p = W->palette();
  p.setColor(Role, ToQColor(Color));
  W->setPalette(p);
  // Without auto-fill a label never paints its Window role, so the colour would not show.
  W->setAutoFillBackground(true);
}

QTableWidgetItem* FixedItem(const QString& Text) {
  auto* item = new QTableWidgetItem(Text);
  // With only the enabled flag the cell can be neither selected nor edited.
  item->setFlags(Qt::ItemIsEnabled);
  item->setBackground(ToQColor(kLightColor));
  return item;
}

// Draws the tab-separated fields of a list entry in the columns of the header above the list.
class TColumnsDelegate : public QStyledItemDelegate {
 public:
  // Keeps a pointer to the wizard's FListEnds array, not a copy, so LayoutListColumns can move the
  // columns and the next repaint picks them up.
  TColumnsDelegate(const int* Ends, QObject* Parent) : QStyledItemDelegate(Parent), FEnds(Ends) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QStyleOptionViewItem opt = Option;
    initStyleOption(&opt, Index);
    const QString text = opt.text;
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // The style draws background and selection with the text removed, so the entry is not also
    // drawn as one tab-joined string.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, opt.widget);
    const QStringList fields = text.split(QLatin1Char('\t'));
    Painter->save();
    Painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text));
    int left = 0;
    // Field k spans from the previous end to FEnds[k] with a 2 px inset; for ends 60, 238, 400 the
    // fields get x 2 width 58, x 62 width 176 and x 240 width 160. Each is elided on the right.
    for (int k = 0; k < 3 && k < fields.size(); ++k) {
      const QRect r(opt.rect.left() + left + 2, opt.rect.top(), std::max(0, FEnds[k] - left - 2), opt.rect.height());
      Painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                        opt.fontMetrics.elidedText(fields[k], Qt::ElideRight, r.width()));
      left = FEnds[k];
    }
    Painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    // Rows stay 16 px high whatever the font.
    return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), 16);
  }

 private:
  const int* FEnds;
};

// A spin edit that takes no typing: only its arrows change it.
class TArrowSpin : public QSpinBox {
 public:
  explicit TArrowSpin(QWidget* Parent) : QSpinBox(Parent) { lineEdit()->setReadOnly(true); }
};

bool IsInside(QWidget* W, QWidget* Container) {
  // W itself counts as inside, and a null W gives false; this lets focus in the grid's in-place
  // editor count as focus in the grid.
  for (; W; W = W->parentWidget())
    if (W == Container) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TMWNumEdit::TMWNumEdit(QWidget* Parent) : QWidget(Parent), FEdit(new QLineEdit(this)) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(FEdit);
  // editingFinished comes on Return and again on focus loss, so EditingFinished must tolerate
  // both.
  connect(FEdit, &QLineEdit::editingFinished, this, [this] { EditingFinished(); });
}

// Stores and shows the value without calling OnChange; used to display program values and to
// revert bad input.
void TMWNumEdit::SetValue(double Value) {
  FValue = Value;
  FEdit->setText(ExponentText(Value, 6));
}

// The path for user changes: it calls OnChange so the owner can validate and, if needed, put back
// its own value.
void TMWNumEdit::UserSetValue(double Value) {
  SetValue(Value);
  if (OnChange) OnChange(this);
}

void TMWNumEdit::EditingFinished() {
  double v = 0;
  // Skipping unmodified text stops the redisplayed exponent text from being parsed again on focus
  // loss, and clearing the flag keeps a Return followed by focus loss from being handled twice.
  if (!FEdit->isModified()) return;
  FEdit->setModified(false);
  // Text that does not parse is replaced by the last stored value, and OnChange is not called.
  if (!TryTextToFloat(FEdit->text().trimmed(), v)) {
    SetValue(FValue);
    return;
  }
  UserSetValue(v);
}

TMWUpDown::TMWUpDown(QWidget* Parent) : QWidget(Parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  UpButton = new QToolButton(this);
  UpButton->setArrowType(Qt::UpArrow);
  DownButton = new QToolButton(this);
  DownButton->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {UpButton, DownButton}) {
    // Two 16×10 buttons stacked; Up reports btNext and Down btPrev, which the threshold handler
    // turns into doubling and halving.
    b->setFixedSize(16, 10);
    l->addWidget(b);
  }
  connect(UpButton, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(this, btNext);
  });
  connect(DownButton, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(this, btPrev);
  });
}

// ---------------------------------------------------------------------------------------------

TVX_MWiz::TVX_MWiz(TZVDataSheet* Sheet, const TLinks& ALinks, QWidget* Owner)
    : QWidget(Owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      Links(ALinks),
      FSheet(Sheet) {
  setObjectName(QStringLiteral("VX_MWiz"));
  // Closing deletes the wizard, so the destructor, and with it SaveOptions, runs on every close
  // that is accepted.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral(" MAW"));
  // Registered before any component exists.
  VX_MWiz = this;
  CreateComponents();
  setFixedSize(487, 341);
  // The placement must exist before FormCreate, because LoadOptions takes its settings file and
  // section from it.
  ZVFormPlacementMWiz = CreateProgramPlacement(this, ppMWiz);
  ZVFormPlacementMWiz->Loaded();
  FormCreate();
}

TVX_MWiz::~TVX_MWiz() {
  // The children go after this body; focus moving off them must not reach the handlers.
  disconnect(FFocusConnection);
  // Saves the option fields and empties the lists.
  FormDestroy();
  // Guards against clearing the registration of a newer wizard.
  if (VX_MWiz == this) VX_MWiz = nullptr;
}

QImage TVX_MWiz::WizardPicture() {
  // Our own small picture: a composition triangle with a few points, kept as JPEG bytes.
  static const QByteArray jpeg = [] {
    QImage img(120, 104, QImage::Format_RGB32);
    img.fill(QColor(248, 240, 186));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    const QPointF tri[3] = {{10, 94}, {110, 94}, {60, 8}};
    p.drawPolygon(tri, 3);
    p.setBrush(QColor(128, 0, 0));
    for (const QPointF& c : {QPointF(40, 70), QPointF(62, 52), QPointF(78, 76), QPointF(55, 80)})
      p.drawEllipse(c, 3, 3);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(90);
    writer.write(img);
    return bytes;
  }();
  // QBuffer needs a non-const byte array, and the copy leaves the shared static bytes untouched.
  QByteArray copy = jpeg;
  QBuffer buf(&copy);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "jpeg");
  // If encoding produced no bytes, read returns a null image and the label shows no picture.
  return reader.read();
}

void TVX_MWiz::CreateComponents() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  // Page indexes follow the order of addWidget below, 0 to 4; UpdateControls, the Next handler and
  // the help table all depend on that order.
  MWPageControl = new QStackedWidget(this);
  root->addWidget(MWPageControl, 1);

  CreateLabelsPage();
  MWPageControl->addWidget(MWTabSheetLabels);

  // One menu serves the case list and the Reactions grid; MWPopupMenuPopup picks the visible
  // entries for the page at hand.
  CreatePopupMenu();

  CreateInputPage();
  MWPageControl->addWidget(MWTabSheetInput);

  CreateSVDSetupPage();
  MWPageControl->addWidget(MWTabSheetSVDSetup);

  CreateModelPage();
  MWPageControl->addWidget(MWTabSheetModel);

  CreateReactionsPage();
  MWPageControl->addWidget(MWTabSheetReactions);

  root->addLayout(CreateNavigation());

  // Leaving the weight grid (also from its in-place editor) settles the weights.
  FFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
    // Fires only when focus leaves the grid or its editor for somewhere outside it; a null Now, as
    // when the application loses focus, also counts as leaving.
    if (Old && IsInside(Old, MWStringGridWeight) && !IsInside(Now, MWStringGridWeight))
      MWStringGridWeightExit(MWStringGridWeight);
  });
}

// Page 0: labels.
void TVX_MWiz::CreateLabelsPage() {
  // Pages are made without a parent; adding them to the stacked widget reparents them.
  MWTabSheetLabels = new QWidget;
  auto* l = new QGridLayout(MWTabSheetLabels);
  MWLabelTitle = new QLabel(QStringLiteral("Matrix Analysis Wizard (MAW)"), MWTabSheetLabels);
  l->addWidget(MWLabelTitle, 0, 0, 1, 2);
  MWImage = new QLabel(MWTabSheetLabels);
  MWImage->setPixmap(QPixmap::fromImage(WizardPicture()));
  l->addWidget(MWImage, 1, 0, 3, 1);
  l->addWidget(
      WrappedLabel(QStringLiteral("Use the Back and Next buttons to navigate. Click the Close button to exit at "
                                  "any time. Click the Help button or press F1 for help on the current page"),
                   MWTabSheetLabels),
      1, 1);
  l->addWidget(WrappedLabel(QStringLiteral("MAW detailed output is sent to the TextPad. If the TextPad window is not "
                                           "visible, click the TextPad button below."),
                            MWTabSheetLabels),
               2, 1);
  l->addWidget(
      WrappedLabel(QStringLiteral("When using the MAW the DataSheet contents cannot be modified. Close the MAW "
                                  "if you need to resume editing."),
                   MWTabSheetLabels),
      3, 1);
  // The doubled ampersand shows one literal "&" instead of a mnemonic.
  auto* box = new QGroupBox(QStringLiteral(" Labels && Comments "), MWTabSheetLabels);
  auto* bl = new QGridLayout(box);
  bl->addWidget(new QLabel(QStringLiteral("Take column labels from:"), box), 0, 0);
  CBoxPrimary = new QComboBox(box);
  bl->addWidget(CBoxPrimary, 0, 1);
  bl->addWidget(new QLabel(QStringLiteral("Take comments from:"), box), 1, 0);
  CBoxSecondary = new QComboBox(box);
  bl->addWidget(CBoxSecondary, 1, 1);
  bl->addWidget(
      WrappedLabel(QStringLiteral("Indicate here which variable(s) contain label and comments for the matrix "
                                  "columns (both are optional)."),
                   box),
      0, 2, 2, 1);
  for (QComboBox* c : {CBoxPrimary, CBoxSecondary}) {
    c->setMaxVisibleItems(15);
    // activated comes only from the user, not from setCurrentIndex, and the handler reads both
    // combos whichever one sent it.
    connect(c, &QComboBox::activated, this, [this, c] { CBoxPrimaryChange(c); });
  }
  l->addWidget(box, 4, 0, 1, 2);
}

// The pop-up menu of the case list and of the Reactions grid.
void TVX_MWiz::CreatePopupMenu() {
  MWPopupMenu = new QMenu(this);
  Delete1 = MWPopupMenu->addAction(QStringLiteral("Delete"));
  Include1 = MWPopupMenu->addAction(QStringLiteral("Include"));
  Exclude1 = MWPopupMenu->addAction(QStringLiteral("Exclude"));
  IncludeAll1 = MWPopupMenu->addAction(QStringLiteral("Include All"));
  MWPopupMenu->addSeparator();
  AssemblageA1 = MWPopupMenu->addAction(QStringLiteral("Assemblage A"));
  AssemblageB1 = MWPopupMenu->addAction(QStringLiteral("Assemblage B"));
  AssemblageUndefined1 = MWPopupMenu->addAction(QStringLiteral("Assemblage Undefined"));
  connect(MWPopupMenu, &QMenu::aboutToShow, this, [this] { MWPopupMenuPopup(MWPopupMenu); });
  Command(Delete1, [this] { MWSButtonDeleteClick(Delete1); });
  // The three entries share one handler, which tells them apart by the sender.
  for (QAction* a : {Include1, Exclude1, IncludeAll1}) Command(a, [this, a] { PMModifySetClick(a); });
  for (QAction* a : {AssemblageA1, AssemblageB1, AssemblageUndefined1})
    Command(a, [this, a] { PMModifyAssemblageClick(a); });
}

// Page 1: the case list.
void TVX_MWiz::CreateInputPage() {
  MWTabSheetInput = new QWidget;
  auto* l = new QGridLayout(MWTabSheetInput);
  // The model only supplies captions to the header; RebuildCaseList later replaces the Label and
  // Comment captions with the combo texts.
  auto* model = new QStandardItemModel(0, 3, MWTabSheetInput);
  model->setHorizontalHeaderLabels({QStringLiteral("Case"), QStringLiteral("Label"), QStringLiteral("Comment")});
  MWHeaderControl = new QHeaderView(Qt::Horizontal, MWTabSheetInput);
  MWHeaderControl->setModel(model);
  MWHeaderControl->setSectionsClickable(false);
  MWHeaderControl->resizeSection(0, 60);
  MWHeaderControl->resizeSection(1, 180);
  MWHeaderControl->setStretchLastSection(true);
  // A resized section moves the list's field columns with it.
  connect(MWHeaderControl, &QHeaderView::sectionResized, this, [this] { MWHeaderControlSectionResize(); });
  MWHeaderControl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  l->addWidget(MWHeaderControl, 0, 0);
  MWFnpLBox = new QListWidget(MWTabSheetInput);
  // Extended selection lets several cases be deleted at once.
  MWFnpLBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  MWFnpLBox->setContextMenuPolicy(Qt::CustomContextMenu);
  MWFnpLBox->setAcceptDrops(true);
  MWFnpLBox->viewport()->setAcceptDrops(true);
  // Drag and drop on the list is handled in eventFilter on the viewport, not by a subclass.
  MWFnpLBox->viewport()->installEventFilter(this);
  connect(MWFnpLBox, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& P) { MWPopupMenu->popup(MWFnpLBox->viewport()->mapToGlobal(P)); });
  // Keeps the Delete button in step with the selection.
  connect(MWFnpLBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
  l->addWidget(MWFnpLBox, 1, 0, 3, 1);
  l->setRowStretch(3, 1);
  MWSButtonAdd = new QToolButton(MWTabSheetInput);
  MWSButtonAdd->setText(QStringLiteral("+"));
  MWSButtonAdd->setToolTip(QStringLiteral("Add"));
  MWSButtonDelete = new QToolButton(MWTabSheetInput);
  MWSButtonDelete->setText(QStringLiteral("-"));
  MWSButtonDelete->setToolTip(QStringLiteral("Delete"));
  Command(MWSButtonAdd, [this] { MWSButtonAddClick(MWSButtonAdd); });
  Command(MWSButtonDelete, [this] { MWSButtonDeleteClick(MWSButtonDelete); });
  l->addWidget(MWSButtonAdd, 1, 1);
  l->addWidget(MWSButtonDelete, 2, 1);
  MWPanelCasesAdded = new QLabel(QStringLiteral("0"), MWTabSheetInput);
  MWPanelCasesAdded->setToolTip(QStringLiteral("Total objects added"));
  MWPanelCasesAdded->setAlignment(Qt::AlignCenter);
  l->addWidget(MWPanelCasesAdded, 3, 1);
  l->addWidget(
      WrappedLabel(QStringLiteral("Add objects (compositions) to the input matrix by selecting cases in the "
                                  "datasheet and clicking the Add button. To remove an existing object, select "
                                  "it in the list and click the Delete button."),
                   MWTabSheetInput),
      4, 0, 1, 2);
}

// Page 2: SVD set-up.
void TVX_MWiz::CreateSVDSetupPage() {
  MWTabSheetSVDSetup = new QWidget;
  // Three groups on a page of the wizard's fixed height: they keep to narrow margins so that
  // the explanations show whole also in a font wider than Tahoma.
  auto* l = new QVBoxLayout(MWTabSheetSVDSetup);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(4);
  auto* wbox = new QGroupBox(QStringLiteral(" Weighting Setup "), MWTabSheetSVDSetup);
  auto* wl = new QGridLayout(wbox);
  wl->setContentsMargins(6, 4, 6, 4);
  wl->setVerticalSpacing(4);
  wl->addWidget(
      WrappedLabel(QStringLiteral("Specify here whether you want matrix rows to be weighted and the weights to "
                                  "use. Diffferential weighting of matrix rows can be useful when doing matrix "
                                  "approximation, to enhance model fit of some components. Do not use "
                                  "otherwise."),
                   wbox),
      0, 0, 1, 2);
  MWChkBoxWeight =
      new QCheckBox(QStringLiteral("&Apply the following weighting factors to matrix rows (components) :"), wbox);
  connect(MWChkBoxWeight, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  wl->addWidget(MWChkBoxWeight, 1, 0, 1, 2);
  // Row 0 holds variable names and row 1 the weights; ReadInputStep sets one column per variable.
  MWStringGridWeight = new QTableWidget(2, 0, wbox);
  MWStringGridWeight->horizontalHeader()->hide();
  MWStringGridWeight->verticalHeader()->hide();
  MWStringGridWeight->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MWStringGridWeight->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both the editor delegate and itemChanged lead to MWStringGridWeightSetEditText.
  auto* weightEditor = new TEditTextDelegate(MWStringGridWeight);
  weightEditor->OnSetEditText = [this](int ACol, int ARow, const QString& Value) {
    MWStringGridWeightSetEditText(MWStringGridWeight, ACol, ARow, Value);
  };
  MWStringGridWeight->setItemDelegate(weightEditor);
  connect(MWStringGridWeight, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) {
    // Program writes to the grid also emit itemChanged; FUpdatingWeights keeps them from being
    // taken as edits that would set FWeightsChanged.
    if (!FUpdatingWeights) MWStringGridWeightSetEditText(MWStringGridWeight, Item->column(), Item->row(), Item->text());
  });
  wl->addWidget(MWStringGridWeight, 2, 0, 1, 2);
  MWSBtnResetWeights = new QToolButton(wbox);
  MWSBtnResetWeights->setText(QStringLiteral("&Reset weights"));
  Command(MWSBtnResetWeights, [this] { MWSBtnResetWeightsClick(MWSBtnResetWeights); });
  wl->addWidget(MWSBtnResetWeights, 3, 0);
  MWChkBoxOutWeighted = new QCheckBox(QStringLiteral("&Output weighted matrix"), wbox);
  wl->addWidget(MWChkBoxOutWeighted, 3, 1);
  l->addWidget(wbox);
  auto* tbox = new QGroupBox(QStringLiteral(" Tolerance Setup "), MWTabSheetSVDSetup);
  auto* tl = new QHBoxLayout(tbox);
  tl->setContentsMargins(6, 4, 6, 4);
  MWSBtnEditErr = new QToolButton(tbox);
  MWSBtnEditErr->setText(QStringLiteral("&Edit tolerance matrix..."));
  Command(MWSBtnEditErr, [this] { MWSBtnEditErrClick(MWSBtnEditErr); });
  tl->addWidget(MWSBtnEditErr);
  tl->addWidget(
      WrappedLabel(QStringLiteral("Click to inspect or modify tolerance values for the current input matrix. "
                                  "The tolerance matrix serves as a reference for tolerable deviations in "
                                  "matrix models."),
                   tbox),
      1);
  l->addWidget(tbox);
  auto* ibox = new QGroupBox(QStringLiteral(" Info "), MWTabSheetSVDSetup);
  auto* il = new QVBoxLayout(ibox);
  il->setContentsMargins(6, 4, 6, 4);
  MWLabelInputInfo = WrappedLabel(QString(), ibox);
  il->addWidget(MWLabelInputInfo);
  l->addWidget(ibox);
}

// Page 3: model.
void TVX_MWiz::CreateModelPage() {
  MWTabSheetModel = new QWidget;
  auto* l = new QGridLayout(MWTabSheetModel);
  auto* pbox = new QGroupBox(QStringLiteral(" Properties of the input matrix "), MWTabSheetModel);
  auto* pl = new QGridLayout(pbox);
  pl->addWidget(new QLabel(QStringLiteral("Singular Values:"), pbox), 0, 0);
  MWStringGridSValues = new QTableWidget(1, 0, pbox);
  MWStringGridSValues->horizontalHeader()->hide();
  MWStringGridSValues->verticalHeader()->hide();
  // One row as high as the grid: a scroll bar would lie over the values. The arrow keys bring
  // the further values into view.
  MWStringGridSValues->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MWStringGridSValues->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MWStringGridSValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pl->addWidget(MWStringGridSValues, 0, 1);
  MWSBtnShowSVPlot = new QToolButton(pbox);
  MWSBtnShowSVPlot->setText(QStringLiteral("View Plot"));
  MWSBtnShowSVPlot->setToolTip(QStringLiteral("View Plot"));
  // Checkable so its pressed state shows whether the plot is up; the click handler sets that state
  // itself.
  MWSBtnShowSVPlot->setCheckable(true);
  Command(MWSBtnShowSVPlot, [this] { MWSBtnShowSVPlotClick(MWSBtnShowSVPlot); });
  pl->addWidget(MWSBtnShowSVPlot, 0, 2);

  MWGroupBoxRankCalc = new QGroupBox(QStringLiteral(" Zero threshold && rank "), pbox);
  auto* rl = new QGridLayout(MWGroupBoxRankCalc);
  rl->addWidget(new QLabel(QStringLiteral("Numeric zero threshold:"), MWGroupBoxRankCalc), 0, 0);
  PanelNumericZero = new QLabel(MWGroupBoxRankCalc);
  rl->addWidget(PanelNumericZero, 0, 1);
  rl->addWidget(new QLabel(QStringLiteral("Numeric rank:"), MWGroupBoxRankCalc), 0, 2);
  MWPanelNumericRank = new QLabel(MWGroupBoxRankCalc);
  rl->addWidget(MWPanelNumericRank, 0, 3);
  rl->addWidget(new QLabel(QStringLiteral("Guess zero threshold:"), MWGroupBoxRankCalc), 1, 0);
  auto* tl = new QHBoxLayout;
  MWNumEditGuessThreshold = new TMWNumEdit(MWGroupBoxRankCalc);
  // Typed values and arrow clicks both end in MWNumEditGuessThresholdChange, where they are
  // checked.
  MWNumEditGuessThreshold->OnChange = [this](QObject* S) { MWNumEditGuessThresholdChange(S); };
  UpDownEditGuessThreshold = new TMWUpDown(MWGroupBoxRankCalc);
  UpDownEditGuessThreshold->OnClick = [this](QObject* S, TUDBtnType B) { UpDownEditGuessThresholdClick(S, B); };
  tl->addWidget(MWNumEditGuessThreshold);
  tl->addWidget(UpDownEditGuessThreshold);
  rl->addLayout(tl, 1, 1);
  rl->addWidget(new QLabel(QStringLiteral("Guess rank:"), MWGroupBoxRankCalc), 1, 2);
  MWPanelThresholdRank = new QLabel(MWGroupBoxRankCalc);
  rl->addWidget(MWPanelThresholdRank, 1, 3);
  rl->addWidget(
      WrappedLabel(QStringLiteral("Change the guess zero threshold or the desired model rank (below) to "
                                  "define the matrix model to be analyzed. Be sure to test any matrix model "
                                  "before accepting it (before clicking the <Next> button)."),
                   MWGroupBoxRankCalc),
      2, 0, 1, 4);
  rl->addWidget(
      WrappedLabel(QStringLiteral("The <View Plot> button toggles to a graphical display of singular values "
                                  "and zero threshold."),
                   MWGroupBoxRankCalc),
      3, 0, 1, 4);
  pl->addWidget(MWGroupBoxRankCalc, 1, 0, 1, 3);

  // The plot panel starts hidden and shares its place with the rank group; MWSBtnShowSVPlotClick
  // swaps the two.
  MWPanelSVPlot = new QWidget(pbox);
  auto* sl = new QHBoxLayout(MWPanelSVPlot);
  sl->setContentsMargins(0, 0, 0, 0);
  MWPaintBoxSValues = new TZVGLPaintBox(MWPanelSVPlot);
  MWPaintBoxSValues->SetBufferedPaintCanvas(true);
  MWPaintBoxSValues->SetColor(kLightColor);
  MWPaintBoxSValues->SetWantDefaultBkgrnd(true);
  MWPaintBoxSValues->OnPaint = [this](QObject* S) { MWPaintBoxSValuesPaint(S); };
  sl->addWidget(MWPaintBoxSValues, 1);
  MWPanelSVPlot->hide();
  pl->addWidget(MWPanelSVPlot, 2, 0, 1, 2);
  UpDownPlotThreshold = new TMWUpDown(pbox);
  // The arrows beside the plot step the same guess threshold as those beside the edit.
  UpDownPlotThreshold->OnClick = [this](QObject* S, TUDBtnType B) { UpDownEditGuessThresholdClick(S, B); };
  UpDownPlotThreshold->hide();
  pl->addWidget(UpDownPlotThreshold, 2, 2);
  l->addWidget(pbox, 0, 0);

  auto* mbox = new QGroupBox(QStringLiteral(" Matrix Model "), MWTabSheetModel);
  auto* ml = new QHBoxLayout(mbox);
  ml->addWidget(new QLabel(QStringLiteral("Desired model rank:"), mbox));
  MWSpinEditDesiredRank = new TArrowSpin(mbox);
  // A placeholder range; SvdStep sets it from the numeric rank.
  MWSpinEditDesiredRank->setRange(1, 1);
  connect(MWSpinEditDesiredRank, &QSpinBox::valueChanged, this, [this] {
    // FUpdatingSpin is set while the program moves the spin, so only user changes recompute the
    // guess threshold.
    if (!FUpdatingSpin) MWSpinEditDesiredRankChange(MWSpinEditDesiredRank);
  });
  ml->addWidget(MWSpinEditDesiredRank);
  MWSBtnTestModel = new QToolButton(mbox);
  MWSBtnTestModel->setText(QStringLiteral("&Test Model"));
  Command(MWSBtnTestModel, [this] { MWSBtnTestModelClick(MWSBtnTestModel); });
  ml->addWidget(MWSBtnTestModel);
  MWChkBoxOutModel = new QCheckBox(QStringLiteral("Output tested &model"), mbox);
  MWChkBoxOutModel->setChecked(true);
  MWCheckBoxOutTestRes = new QCheckBox(QStringLiteral("Output &residuals"), mbox);
  MWCheckBoxOutTestRes->setChecked(true);
  ml->addWidget(MWChkBoxOutModel);
  ml->addWidget(MWCheckBoxOutTestRes);
  l->addWidget(mbox, 1, 0);
}

// Page 4: reactions.
void TVX_MWiz::CreateReactionsPage() {
  MWTabSheetReactions = new QWidget;
  auto* l = new QGridLayout(MWTabSheetReactions);
  l->addWidget(new QLabel(QStringLiteral(" Working Matrix (WM) and assemblage assignments "), MWTabSheetReactions),
               0, 0, 1, 2);
  l->addWidget(new QLabel(QStringLiteral("(Right-click on grid to change the WM and/or assemblage assignments)"),
                          MWTabSheetReactions),
               1, 0, 1, 2);
  // Row 0 is the heading and rows 1..n, added in ModelStep, one per case; the columns hold label,
  // inclusion and assemblage.
  MWStringGridReacSetup = new QTableWidget(1, 3, MWTabSheetReactions);
  MWStringGridReacSetup->horizontalHeader()->hide();
  MWStringGridReacSetup->verticalHeader()->hide();
  // Cells change only through the pop-up menu and double clicks.
  MWStringGridReacSetup->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MWStringGridReacSetup->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(MWStringGridReacSetup, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& P) {
    MWPopupMenu->popup(MWStringGridReacSetup->viewport()->mapToGlobal(P));
  });
  // The filter records where the mouse was pressed and catches double clicks.
  MWStringGridReacSetup->viewport()->installEventFilter(this);
  l->addWidget(MWStringGridReacSetup, 2, 0, 2, 1);
  auto* wbox = new QGroupBox(QStringLiteral(" WM properties "), MWTabSheetReactions);
  auto* wl = new QGridLayout(wbox);
  wl->setVerticalSpacing(2);
  const char* captions[6] = {"WM columns", "in assemblage A", "in assemblage B",
                             "WM rank", "WM \"univariants\"", "WM \"invariants\""};
  QLabel** panels[6] = {&RPanelSetCols, &RPanelColsA, &RPanelColsB, &RPanelSetRank, &RPanelSetUnivariants,
                        &RPanelSetInvariants};
  // Row k % 3, column pair 2 * (k / 3): k = 4 puts "WM \"univariants\"" in row 1, caption column
  // 2, panel column 3.
  for (int k = 0; k < 6; ++k) {
    wl->addWidget(new QLabel(QString::fromLatin1(captions[k]), wbox), k % 3, 2 * (k / 3));
    *panels[k] = new QLabel(wbox);
    SetPanelColor(*panels[k], kLightColor, QPalette::Window);
    wl->addWidget(*panels[k], k % 3, 2 * (k / 3) + 1);
  }
  wl->setColumnStretch(1, 1);
  wl->setColumnStretch(3, 1);
  l->addWidget(wbox, 2, 1);
  auto* cbox = new QGroupBox(QStringLiteral(" Analysis Commands (apply to current WM)"), MWTabSheetReactions);
  auto* cl = new QGridLayout(cbox);
  MWBBtnRSpace = new QPushButton(QStringLiteral("&Reaction Space"), cbox);
  MWBBtnUnivariants = new QPushButton(QStringLiteral("\"&Univariants\""), cbox);
  MWBBtnIntersect = new QPushButton(QStringLiteral("&Intersections"), cbox);
  MWBBtnInvariants = new QPushButton(QStringLiteral("\"Invariants\""), cbox);
  const char* notes[3] = {
      "Outputs a set of independent relations that completely defines the null/reaction space.",
      "Outputs a list of the \"univariant\" relations implicit in the null/reaction space.",
      "Searches \"univariant\" relations that comply with current assemblage assignments."};
  int row = 0;
  // Each of the three commands gets its note beside it; the Invariants button follows in the next
  // row and starts hidden and disabled.
  for (QPushButton* b : {MWBBtnRSpace, MWBBtnUnivariants, MWBBtnIntersect}) {
    cl->addWidget(b, row, 0, Qt::AlignTop);
    cl->addWidget(WrappedLabel(QString::fromLatin1(notes[row]), cbox), row, 1);
    ++row;
  }
  cl->addWidget(MWBBtnInvariants, row, 0);
  cl->setColumnStretch(1, 1);
  MWBBtnInvariants->hide();
  MWBBtnInvariants->setEnabled(false);
  Command(MWBBtnRSpace, [this] { MWBBtnRSpaceClick(MWBBtnRSpace); });
  Command(MWBBtnUnivariants, [this] { MWBBtnUnivariantsClick(MWBBtnUnivariants); });
  Command(MWBBtnIntersect, [this] { MWBBtnIntersectClick(MWBBtnIntersect); });
  Command(MWBBtnInvariants, [this] { MWBBtnInvariantsClick(MWBBtnInvariants); });
  l->addWidget(cbox, 3, 1);
  l->setRowStretch(3, 1);
  l->setColumnStretch(1, 1);
}

// Tool bar and navigation buttons.
QLayout* TVX_MWiz::CreateNavigation() {
  auto* bottom = new QHBoxLayout;
  MWToolBar = new QToolBar(this);
  MWToolBar->setIconSize(QSize(16, 16));
  MWTButtonHelp = new QToolButton(MWToolBar);
  MWTButtonHelp->setText(QStringLiteral("?"));
  MWTButtonHelp->setToolTip(QStringLiteral("Help"));
  MWTButtonHelp->setStatusTip(QStringLiteral("Displays help for the current MAW page."));
  MWTBStayOnTop = new QToolButton(MWToolBar);
  MWTBStayOnTop->setText(QStringLiteral("^"));
  MWTBStayOnTop->setCheckable(true);
  MWTBStayOnTop->setToolTip(QStringLiteral("Keep on top"));
  MWTBStayOnTop->setStatusTip(QStringLiteral("Press to keep the MAW on top of other Dezavu windows."));
  MWTBTxt = new QToolButton(MWToolBar);
  MWTBTxt->setText(QStringLiteral("T"));
  MWTBTxt->setCheckable(true);
  MWTBTxt->setToolTip(QStringLiteral("TextPad"));
  MWTBTxt->setStatusTip(QStringLiteral("Displays (or brings to forefront) the TextPad window."));
  SetToolImage(MWTButtonHelp, QStringLiteral("help-browser"));
  SetToolImage(MWTBStayOnTop, QStringLiteral("stay-on-top"));
  SetToolImage(MWTBTxt, QStringLiteral("accessories-text-editor"));
  for (QToolButton* b : {MWTButtonHelp, MWTBStayOnTop, MWTBTxt}) MWToolBar->addWidget(b);
  Command(MWTButtonHelp, [this] { MWTButtonHelpClick(MWTButtonHelp); });
  Command(MWTBStayOnTop, [this] { MWTBStayOnTopClick(MWTBStayOnTop); });
  Command(MWTBTxt, [this] { MWTBTxtClick(MWTBTxt); });
  bottom->addWidget(MWToolBar);
  bottom->addStretch(1);
  MWBBack = new QPushButton(QStringLiteral("&Back"), this);
  MWBNextFinish = new QPushButton(QStringLiteral("&Next"), this);
  // Right-to-left direction places the button's glyph to the right of its text.
  MWBNextFinish->setLayoutDirection(Qt::RightToLeft);  // its glyph stands on the right
  MWBOptions = new QPushButton(QStringLiteral("&Options..."), this);
  MWBCancel = new QPushButton(QStringLiteral("&Close"), this);
  for (QPushButton* b : {MWBBack, MWBNextFinish, MWBOptions, MWBCancel}) bottom->addWidget(b);
  Command(MWBBack, [this] { MWBBackClick(MWBBack); });
  Command(MWBNextFinish, [this] { MWBNextFinishClick(MWBNextFinish); });
  Command(MWBOptions, [this] { MWOptionsClick(MWBOptions); });
  Command(MWBCancel, [this] { MWBCancelClick(MWBCancel); });
  return bottom;
}

// ---- creation and closing ----------------------------------------------------------------------

void TVX_MWiz::FormCreate() {
  const QFont f = FormFont();
  setFont(f);
  QFont title(QStringLiteral("Arial"));
  title.setPixelSize(14);
  title.setBold(true);
  MWLabelTitle->setFont(title);
  {
    QPalette p = MWLabelTitle->palette();
    // The title is drawn in the button shadow colour.
    p.setColor(QPalette::WindowText, ToQColor(clBtnShadow));
    MWLabelTitle->setPalette(p);
  }
  // Fills the option fields from the settings before the report callbacks are set up.
  LoadOptions();
  // Each report callback checks its link first, so output works with any link unset.
  FReport.Links.NewDocument = [this] {
    if (Links.TextPadNew) Links.TextPadNew(this);
  };
  FReport.Links.AddLines = [this](const QStringList& Lines) {
    if (Links.TextPadAddLines) Links.TextPadAddLines(Lines);
  };
  FReport.Links.SetTabStops = [this](int TabCount, int Width) {
    if (Links.TextPadSetTabStops) Links.TextPadSetTabStops(TabCount, Width);
  };
  // Read at each call, so a format chosen later in Options applies to the next output.
  FReport.Links.Format = [this] { return FOutFFormat; };
  FReport.Links.VarName = [this](int Row) { return VarName(Row); };
  // The reaction analyses write through the same report object.
  FReactions.Links.Output = &FReport;
  // Pumping events during a long analysis lets a Cancel click arrive and set the flag that
  // CancelRequested reads.
  FReactions.Links.ProcessMessages = [] { QCoreApplication::processEvents(); };
  FReactions.Links.CancelRequested = [this] { return FCancelRequested; };
  FReactions.Links.ClearCancelRequest = [this] { FCancelRequested = false; };
  // The analyses switch busy mode through SetBusy, which also refreshes the buttons.
  FReactions.Links.SetBusy = [this](bool Value) { SetBusy(Value); };
  FCaseList.clear();
  FColumnLabels.clear();
  FOutput.clear();
  // Computes the list's field ends and installs the delegate that uses them.
  LayoutListColumns();
  SetPanelColor(MWFnpLBox, kLightColor);
  SetPanelColor(MWPanelCasesAdded, kLightColor, QPalette::Window);
  for (QLabel* p : {PanelNumericZero, MWPanelNumericRank, MWPanelThresholdRank})
    SetPanelColor(p, kLightColor, QPalette::Window);
  // Rank panels hold up to two digits; they are no narrower than a few of them.
  for (QLabel* p : {MWPanelNumericRank, MWPanelThresholdRank}) {
    // Four digits' width plus 8 px of padding.
    p->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("0000")) + 8);
    p->setAlignment(Qt::AlignCenter);
  }

  // Grid rows are one font line plus 4 px.
  const int rowHeight = QFontMetrics(f).height() + 4;
  // The header over the case list is one line of its captions high.
  MWHeaderControl->setFixedHeight(QFontMetrics(f).height() + 8);
  MWStringGridWeight->verticalHeader()->setDefaultSectionSize(rowHeight);
  MWStringGridWeight->horizontalHeader()->setDefaultSectionSize(54);
  // Two rows plus 3 px of frame, so both rows show without scroll bars.
  MWStringGridWeight->setFixedHeight(2 * rowHeight + 3);
  MWStringGridSValues->verticalHeader()->setDefaultSectionSize(rowHeight);
  // One row plus 4 px of frame.
  MWStringGridSValues->setFixedHeight(rowHeight + 4);
  SetPanelColor(MWStringGridSValues, kLightColor);
  MWStringGridReacSetup->verticalHeader()->setDefaultSectionSize(rowHeight);
  // The columns are 40 pixels (the labels' 44) or as wide as their headings in the font at hand.
  const QFontMetrics fm(f);
  const int colWidth = std::max(40, fm.horizontalAdvance(QStringLiteral("Assem.")) + 8);
  MWStringGridReacSetup->horizontalHeader()->setDefaultSectionSize(colWidth);
  MWStringGridReacSetup->setColumnWidth(1, colWidth);
  MWStringGridReacSetup->setColumnWidth(2, colWidth);
  MWStringGridReacSetup->setColumnWidth(0, 44);
  // A first width from the label column's 44 px, two data columns and 5 px of frame; FitReacGrid
  // recomputes it when the page is shown.
  MWStringGridReacSetup->setFixedWidth(44 + 2 * colWidth + 4 + 1);
  MWStringGridReacSetup->setItem(0, 0, FixedItem(QString()));
  MWStringGridReacSetup->setItem(0, 1, FixedItem(QStringLiteral("Incl.")));
  MWStringGridReacSetup->setItem(0, 2, FixedItem(QStringLiteral("Assem.")));

  // Resets the matrices, combos and flags once the widgets are styled.
  InitWizard();

  // FormClose reverses both calls.
  if (Links.SetSheetReadOnly) Links.SetSheetReadOnly(true);
  if (Links.SetMAWOpen) Links.SetMAWOpen(true);
  // Called only while the TextPad reports not read-only; FormClose calls it again only while it
  // reports read-only, so the two calls pair up.
  if (Links.TextPadReadOnly && Links.TextPadReadOnlyClick && !Links.TextPadReadOnly()) Links.TextPadReadOnlyClick(this);
  // Graphs are closed only when MWGDisconnect returns true and graphs are visible.
  if (Links.MWGDisconnect && Links.MWGDisconnect() && Links.GraphsVisible && Links.GraphsVisible() && Links.CloseGraphs)
    Links.CloseGraphs();
}

void TVX_MWiz::InitWizard() {
  // Allocation failure shows an error and closes the wizard, leaving the matrix pointers partly
  // null.
  try {
    FInputMatrix = std::make_unique<TMatrix>();
    FUMatrix = std::make_unique<TMatrix>();
    FVMatrix = std::make_unique<TMatrix>();
    FModelMatrix = std::make_unique<TMatrix>();
    FToleranceMatrix = std::make_unique<TMatrix>();
    FSingularValues = std::make_unique<TVector>();
    FWeights = std::make_unique<TVector>();
  } catch (const std::bad_alloc&) {
    ShowMatrixError(meNoMemory, QStringLiteral("MAW(Init)"));
    // Queued so the close runs from the event loop after the constructor, which calls this through
    // FormCreate, has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return;
  }
  // Weights are 1-based, and all MaxMatrixSize slots start at 1.
  for (int i = 1; i <= MaxMatrixSize; ++i) (*FWeights)[i] = 1.0;

  MWPageControl->setCurrentIndex(0);
  MWBNextFinish->setText(QStringLiteral("&Next"));
  MWBBack->setEnabled(false);

  // Item col is sheet column col, so currentIndex can be used directly as a column number.
  for (QComboBox* c : {CBoxPrimary, CBoxSecondary}) {
    c->clear();
    c->addItem(kNone);
    if (FSheet)
      for (int col = 1; col < FSheet->ColCount(); ++col) c->addItem(FSheet->GetColName(col));
  }
  // Case-insensitive match on the column name; 0 ("None") when nothing matches. With columns
  // "Sample" and "label", "Label" picks index 2.
  auto pick = [](QComboBox* C, const QString& Name) {
    for (int k = 1; k < C->count(); ++k)
      if (C->itemText(k).compare(Name, Qt::CaseInsensitive) == 0) return k;
    return 0;
  };
  CBoxPrimary->setCurrentIndex(pick(CBoxPrimary, QStringLiteral("Label")));
  CBoxSecondary->setCurrentIndex(pick(CBoxSecondary, QStringLiteral("Comment")));

  // With the list columns at 0, a Label or Comment column found here differs from them, so the
  // first Next from page 0 rebuilds the list.
  FListLabelCol = FListCommentCol = 0;
  FLabelCol = CBoxPrimary->currentIndex();
  FCommentCol = CBoxSecondary->currentIndex();
  FVarCount = FCaseCount = 0;
  // Every dirty flag starts set, so the first pass through the steps computes everything.
  FInputChanged = FSvdNeeded = FReacGridReset = FWeightsChanged = FModelIsInput = true;
  FWeightingOn = FBusy = FCancelRequested = false;
  MWPanelCasesAdded->setText(QStringLiteral("0"));
}

void TVX_MWiz::FormCloseQuery(QObject*, bool& CanClose) {
  // An analysis pumping messages below this call must return before the window may go.
  CanClose = !FBusy;
}

void TVX_MWiz::closeEvent(QCloseEvent* Event) {
  // A query that refuses, while an analysis is running, makes the close be ignored.
  bool canClose = true;
  FormCloseQuery(this, canClose);
  if (!canClose) {
    Event->ignore();
    return;
  }
  FormClose();
  Event->accept();
}

void TVX_MWiz::FormClose() {
  // Runs its undo work once, however many times closing reaches it.
  if (FCloseDone) return;
  FCloseDone = true;
  if (Links.SetSheetReadOnly) Links.SetSheetReadOnly(false);
  if (Links.SetMAWOpen) Links.SetMAWOpen(false);
  if (Links.TextPadReadOnly && Links.TextPadReadOnlyClick && Links.TextPadReadOnly()) Links.TextPadReadOnlyClick(this);
}

void TVX_MWiz::FormDestroy() {
  // Option fields are written back to the placement's settings file.
  SaveOptions();
  FCaseList.clear();
  FColumnLabels.clear();
  FOutput.clear();
}

// ---- queries and button states -----------------------------------------------------------------

int TVX_MWiz::ActivePageIndex() const { return MWPageControl->currentIndex(); }

bool TVX_MWiz::StayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

qint64 TVX_MWiz::RunState() const {
  // Folds the written report and all wizard state into one hash, so a change in any of them almost
  // always changes the value.
  size_t h = qHash(FReport.Written());
  const auto mix = [&h](const auto& Value) { h = qHashMulti(h, Value); };
  // Hashes a block's raw bytes: arrays and matrices count by every element, including slots beyond
  // the current size.
  const auto bytes = [&h](const auto& Block) { h = qHashBits(&Block, sizeof Block, h); };
  mix(ActivePageIndex());
  mix(FCaseList);
  bytes(FCaseRows);
  bytes(FInputRows);
  bytes(FInputCols);
  mix(FVarCount);
  mix(FCaseCount);
  mix(FColumnLabels);
  mix(FLabelsLine);
  for (const auto* m : {FInputMatrix.get(), FUMatrix.get(), FVMatrix.get(), FModelMatrix.get(), FToleranceMatrix.get()})
    if (m) bytes(*m);
  for (const auto* v : {FSingularValues.get(), FWeights.get()})
    if (v) bytes(*v);
  bytes(FSVOrder);
  for (const double d : {FNumericZT, FGuessZT, FGapValue}) mix(d);
  for (const int i :
       {FNumericRank, FGuessRank, FLastTestedRank, FLabelCol, FCommentCol, FListLabelCol, FListCommentCol})
    mix(i);
  mix(FTestedRanks);
  for (const bool b :
       {FInputChanged, FSvdNeeded, FReacGridReset, FWeightsChanged, FWeightingOn, FModelIsInput, FModelFromLastTest})
    mix(b);
  // Folds each option field in the order WizardOptionFields returns them.
  std::apply([&](const auto&... Option) { (mix(Option), ...); }, WizardOptionFields(*this));
  // Packs each row into one int: Included shifted by 8 with the assemblage below, so Included 1
  // with assemblage value 2 gives 258.
  for (const TReacSetupRow& row : FReacSetup) mix(int(row.Included) << 8 | int(row.Assemblage));
  bytes(FReactions.FWorkMatrix);
  for (const TFlagSet* set : {&FReactions.FWMColumns, &FReactions.FAssemblageA, &FReactions.FAssemblageB})
    mix(quint64(set->to_ullong()));
  return qint64(h);
}

void TVX_MWiz::SetBusy(bool Value) {
  FBusy = Value;
  // A Cancel pressed after the analysis last looked must not stop the next one.
  if (!Value) FCancelRequested = false;
  UpdateControls();
}

// Sets only the buttons of the current page; the rest keep their state until their page is shown.
void TVX_MWiz::UpdateControls() {
  // The TextPad button mirrors whether the TextPad is visible.
  MWTBTxt->setChecked(Links.TextPadVisible && Links.TextPadVisible());
  MWTBStayOnTop->setChecked(StayOnTop());
  switch (ActivePageIndex()) {
    case 0:
      MWBBack->setEnabled(false);
      MWBNextFinish->setEnabled(true);
      break;
    case 1:
      MWBBack->setEnabled(true);
      // At least two cases are needed to go on.
      MWBNextFinish->setEnabled(FCaseList.size() > 1);
      MWSButtonDelete->setEnabled(!MWFnpLBox->selectedItems().isEmpty());
      break;
    case 2: {
      MWBBack->setEnabled(true);
      MWBNextFinish->setEnabled(true);
      const bool on = MWChkBoxWeight->isChecked();
      MWStringGridWeight->setEnabled(on);
      MWSBtnResetWeights->setEnabled(on);
      MWChkBoxOutWeighted->setEnabled(on);
      // The grid's colour shows whether weighting is on.
      SetPanelColor(MWStringGridWeight, on ? clWindow : clBtnShadow);
      break;
    }
    case 3: {
      // Resets the caption after a visit to page 4, which shows Finish.
      MWBNextFinish->setText(QStringLiteral("&Next"));
      // A test makes sense only below the numeric rank: with numeric rank 3 and desired rank 3,
      // Test is off and Next depends on 3 being below the case count; with desired rank 2 both are
      // on.
      const bool test = !FBusy && MWSpinEditDesiredRank->value() < FNumericRank;
      MWSBtnTestModel->setEnabled(test);
      MWBBack->setEnabled(!FBusy);
      MWBOptions->setEnabled(!FBusy);
      MWBCancel->setEnabled(!FBusy);
      MWBNextFinish->setEnabled(!FBusy && (test || FNumericRank < FCaseCount));
      break;
    }
    case 4: {
      MWBNextFinish->setText(QStringLiteral("&Finish"));
      // While busy, Close becomes Cancel; MWBCancelClick tells the two apart by this caption.
      MWBCancel->setText(FBusy ? QStringLiteral("&Cancel") : QStringLiteral("&Close"));
      MWBCancel->setEnabled(true);
      MWBBack->setEnabled(!FBusy);
      MWBNextFinish->setEnabled(!FBusy);
      MWBOptions->setEnabled(!FBusy);
      MWBBtnRSpace->setEnabled(!FBusy && FReactions.ReactionSpaceEnabled());
      MWBBtnUnivariants->setEnabled(!FBusy && FReactions.UnivariantsEnabled());
      MWBBtnInvariants->setEnabled(!FBusy && FReactions.FWMNullity >= 2 && FReactions.FWMInvariants >= 0);
      MWBBtnIntersect->setEnabled(!FBusy && FReactions.IntersectionsEnabled());
      break;
    }
    default:
      break;
  }
}

void TVX_MWiz::ShowPage(int Index) {
  MWPageControl->setCurrentIndex(Index);
  UpdateControls();
}

// ---- navigation -------------------------------------------------------------------------------

void TVX_MWiz::MWBBackClick(QObject*) {
  const int page = ActivePageIndex();
  // Going back recomputes nothing; the steps' dirty flags decide what Next redoes.
  if (page > 0) ShowPage(page - 1);
}

void TVX_MWiz::MWBNextFinishClick(QObject*) {
  switch (ActivePageIndex()) {
    case 0:
      // The list is rebuilt only when the chosen columns differ from those it was last built with.
      if (FLabelCol != FListLabelCol || FCommentCol != FListCommentCol) {
        RebuildCaseList();
        FListLabelCol = FLabelCol;
        FListCommentCol = FCommentCol;
        // The labels also go into the input's column labels, so the input must be read again.
        FInputChanged = true;
      }
      ShowPage(1);
      break;
    case 1:
      ReadInputStep();
      break;
    case 2:
      SvdStep();
      break;
    case 3:
      ModelStep();
      break;
    case 4:
      close();
      break;
    default:
      break;
  }
}

void TVX_MWiz::MWBCancelClick(QObject*) {
  // While busy this only sets the flag the running analysis polls; otherwise the wizard closes.
  if (MWBCancel->text() == QLatin1String("&Cancel"))
    FCancelRequested = true;
  else
    close();
}

// ---- case list ----------------------------------------------------------------------------------

QString TVX_MWiz::CaseEntry(int Row) const {
  // Label and comment are read only for a chosen column, and the comment field is included only
  // when there is one.
  return CaseEntryText(Row, FSheet && FLabelCol > 0 ? FSheet->Cells(FLabelCol, Row) : QString(),
                       FSheet && FCommentCol > 0, FSheet && FCommentCol > 0 ? FSheet->Cells(FCommentCol, Row) : QString());
}

void TVX_MWiz::AddCases(const TGridRect& Rect) {
  // Row 0 is the header row: a selection over rows 0..5 adds rows 1..5.
  const int first = Rect.Top == 0 ? 1 : Rect.Top;
  // AddCaseRows returns true when the limit left some rows out.
  const bool excess = AddCaseRows(FCaseList, first, Rect.Bottom, [this](int Row) { return CaseEntry(Row); });
  if (excess)
    UiServices().MessageDlg(
        QStringLiteral("Too many cases added to the MAW. Maximun is 60.\n\rExcess cases will be ignored."), mtWarning,
        mbOKOnly, 0);
  // FCaseList is the source; the list widget is refilled from it.
  MWFnpLBox->clear();
  MWFnpLBox->addItems(FCaseList);
  ParseCaseNumbers();
  UpdateControls();
}

void TVX_MWiz::ParseCaseNumbers() {
  MWPanelCasesAdded->setText(QString::number(FCaseList.size()));
  // FCaseRows is 1-based: entry i goes to FCaseRows[i + 1], and only the first MaxMatrixSize
  // entries are kept.
  for (int i = 0; i < FCaseList.size() && i < MaxMatrixSize; ++i) FCaseRows[i + 1] = EntryRow(FCaseList[i]);
}

void TVX_MWiz::MWSButtonAddClick(QObject*) {
  if (FSheet) AddCases(FSheet->Selection());
}

void TVX_MWiz::MWSButtonDeleteClick(QObject*) {
  // Walking backwards keeps takeItem from shifting rows not yet visited; with rows 1 and 3
  // selected, 3 goes first, then 1.
  for (int i = MWFnpLBox->count() - 1; i >= 0; --i)
    if (MWFnpLBox->item(i)->isSelected()) delete MWFnpLBox->takeItem(i);
  FCaseList.clear();
  // FCaseList is rebuilt from the items that remain.
  for (int i = 0; i < MWFnpLBox->count(); ++i) FCaseList << MWFnpLBox->item(i)->text();
  ParseCaseNumbers();
  UpdateControls();
}

void TVX_MWiz::RebuildCaseList() {
  // Header captions follow the combos even when there are no cases.
  MWHeaderControl->model()->setHeaderData(1, Qt::Horizontal, CBoxPrimary->currentText());
  MWHeaderControl->model()->setHeaderData(2, Qt::Horizontal, CBoxSecondary->currentText());
  if (FCaseList.isEmpty()) return;
  // Each entry's sheet row is recovered from its own text, then the entry is rebuilt with the
  // current columns.
  for (QString& e : FCaseList) e = CaseEntry(EntryRow(e));
  MWFnpLBox->clear();
  MWFnpLBox->addItems(FCaseList);
}

void TVX_MWiz::CBoxPrimaryChange(QObject*) {
  // Only stores the choice; the list follows at the next Next.
  FLabelCol = CBoxPrimary->currentIndex();
  FCommentCol = CBoxSecondary->currentIndex();
}

// Only drags coming from a data sheet are accepted.
bool TVX_MWiz::MWFnpLBoxDragOver(QObject*, QObject* Source) { return qobject_cast<TZVDataSheet*>(Source) != nullptr; }

void TVX_MWiz::MWFnpLBoxDragDrop(QObject*, QObject* Source) {
  if (auto* sheet = qobject_cast<TZVDataSheet*>(Source)) AddCases(sheet->Selection());
}

bool TVX_MWiz::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == MWStringGridReacSetup->viewport()) {
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
      // Records the cell under the press for the double-click handler.
      const QPoint at = static_cast<QMouseEvent*>(Event)->position().toPoint();
      MWStringGridReacSetupMouseDown(MWStringGridReacSetup, at.x(), at.y());
    }
    // The first press of a double click has made its cell the current one.
    if (Event->type() == QEvent::MouseButtonDblClick) MWStringGridReacSetupDblClick(MWStringGridReacSetup);
  }
  if (Watched == MWFnpLBox->viewport()) {
    switch (Event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(Event);
        if (MWFnpLBoxDragOver(MWFnpLBox, e->source()))
          e->acceptProposedAction();
        else
          e->ignore();
        // Returning true keeps the list's own drag handling from running.
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(Event);
        MWFnpLBoxDragDrop(MWFnpLBox, e->source());
        e->acceptProposedAction();
        return true;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TVX_MWiz::LayoutListColumns() {
  int* ends = FListEnds;
  // For sections of 60 and 180 px with the last stretched to 200: e1 = 60, e2 = 238 (2 px gap
  // before the next field), e3 = 440.
  const int e1 = MWHeaderControl->sectionPosition(0) + MWHeaderControl->sectionSize(0);
  const int e2 = MWHeaderControl->sectionPosition(1) + MWHeaderControl->sectionSize(1) - 2;
  const int e3 = MWHeaderControl->sectionPosition(2) + MWHeaderControl->sectionSize(2);
  ends[0] = e1;
  ends[1] = e2;
  // The last field never ends before the second.
  ends[2] = std::max(e2, e3);
  // The delegate is installed once; later calls only update the array it points to.
  if (!dynamic_cast<TColumnsDelegate*>(MWFnpLBox->itemDelegate()))
    MWFnpLBox->setItemDelegate(new TColumnsDelegate(ends, MWFnpLBox));
}

void TVX_MWiz::MWHeaderControlSectionResize() {
  LayoutListColumns();
  MWFnpLBox->viewport()->update();
}

void TVX_MWiz::MWPopupMenuPopup(QObject*) {
  const int page = ActivePageIndex();
  Delete1->setVisible(page == 1);
  // Delete shows only on the case list page and works only with a selection.
  Delete1->setEnabled(!MWFnpLBox->selectedItems().isEmpty());
  const QList<QTableWidgetSelectionRange> ranges = MWStringGridReacSetup->selectedRanges();
  // With no selection, the current column stands in for both edges.
  const int left = ranges.isEmpty() ? MWStringGridReacSetup->currentColumn() : ranges.first().leftColumn();
  const int right = ranges.isEmpty() ? MWStringGridReacSetup->currentColumn() : ranges.first().rightColumn();
  for (QAction* a : {Include1, Exclude1, IncludeAll1}) a->setVisible(page == 4 && left == 1);
  // A selection over columns 1..2 shows both the inclusion and the assemblage entries.
  for (QAction* a : {AssemblageA1, AssemblageB1, AssemblageUndefined1}) a->setVisible(page == 4 && right == 2);
}

// ---- tool bar ---------------------------------------------------------------------------------

void TVX_MWiz::MWTButtonHelpClick(QObject*) {
  const int page = ActivePageIndex();
  if (page >= 0 && page < 5) UiServices().HelpContext(kHelpContexts[page]);
}

void TVX_MWiz::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_F1) {
    // The page index is clamped to the table's 0..4 range.
    int ctx = kHelpContexts[std::clamp(ActivePageIndex(), 0, 4)];
    if (MWPaintBoxSValues->isVisible() && MWPaintBoxSValues->underMouse())
      ctx = kPlotHelpContext;
    else if (MWToolBar->underMouse())
      ctx = kToolBarHelpContext;
    UiServices().HelpContext(ctx);
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TVX_MWiz::MWTBStayOnTopClick(QObject*) {
  const bool wasVisible = isVisible();
  // Flips the stay-on-top flag.
  setWindowFlag(Qt::WindowStaysOnTopHint, !StayOnTop());
  if (wasVisible) show();  // a change of flags hides the window
  // After the window comes back, the combos show the stored column choices again and the list
  // columns are re-laid.
  CBoxPrimary->setCurrentIndex(FLabelCol);
  CBoxSecondary->setCurrentIndex(FCommentCol);
  LayoutListColumns();
  UpdateControls();
}

void TVX_MWiz::MWTBTxtClick(QObject*) {
  if (Links.ShowTextPad) Links.ShowTextPad();
  UpdateControls();
}

// ---- input reading ------------------------------------------------------------------------------

QString TVX_MWiz::VarName(int i) { return FSheet ? FSheet->GetColName(FInputCols[i]) : QString(); }

void TVX_MWiz::ReadInputStep() {
  const QString context = QStringLiteral("MAW(1)");
  TDynIntegerArray cols;
  // Between 2 and MaxMatrixSize tagged columns are required; without a sheet k is 0.
  const int k = FSheet ? FSheet->GetTaggedCols(cols) : 0;
  if (k < 2) {
    ShowMatrixError(meTooSmall, context);
    return;
  }
  if (k > MaxMatrixSize) {
    ShowMatrixError(meTooLarge, context);
    return;
  }
  const int n = static_cast<int>(std::min<qsizetype>(FCaseList.size(), MaxMatrixSize));
  // SyncInputIndices reports a change when the case rows or variable columns differ from those
  // last read; either forces a re-read.
  if (SyncInputIndices(FInputRows, FCaseCount, FCaseRows + 1, n)) FInputChanged = true;
  if (SyncInputIndices(FInputCols, FVarCount, cols.data(), k)) FInputChanged = true;

  if (FInputChanged) {
    TWaitCursor wait;
    // The whole matrix is zeroed, so no values from an earlier, larger input remain.
    FillMatrix(*FInputMatrix, MaxMatrixSize, MaxMatrixSize, 0);
    const int code = ReadInputMatrix();
    // On a bad cell FInputChanged stays set, so the next Next reads again.
    if (code != 0) {
      ShowMatrixError(code, context);
      return;
    }
    FInputChanged = false;
    // Default tolerances depend on the input values and the tolerance options.
    BuildDefaultTolerances();
    const int m = FVarCount;
    {
      // The grid's own changes are not the user's edits, also when memory runs out half way.
      const QScopedValueRollback<bool> updating(FUpdatingWeights, true);
      // One column per variable.
      MWStringGridWeight->setColumnCount(m);
      for (int i = 1; i <= m; ++i) {
        auto* name = new QTableWidgetItem(VarName(i));
        name->setFlags(Qt::ItemIsEnabled);
        name->setBackground(ToQColor(kLightColor));
        MWStringGridWeight->setItem(0, i - 1, name);
        MWStringGridWeight->setItem(1, i - 1, new QTableWidgetItem(QStringLiteral("1")));
      }
    }
    // New input brings all weights back to 1.
    for (int i = 1; i <= MaxMatrixSize; ++i) (*FWeights)[i] = 1.0;
    MWLabelInputInfo->setText(QStringLiteral("Input matrix has %1 rows (from tagged variables) and %2 columns (from "
                                             "added cases).")
                                  .arg(m)
                                  .arg(FCaseCount));
    // The header, the input matrix and, when enabled, the tolerances are written.
    OutputHeader();
    OutputMatrix(*FInputMatrix, m, QStringLiteral("INPUT MATRIX:"), true, FCaseCount);
    if (FOutTol) OutputMatrix(*FToleranceMatrix, m, QStringLiteral("Default matrix of tolerances:"), true, FCaseCount);
    // Both flags make the next SVD step redo the decomposition.
    FSvdNeeded = true;
    FWeightsChanged = true;
  }
  ShowPage(2);
}

int TVX_MWiz::ReadInputMatrix() {
  const int m = FVarCount, n = FCaseCount;
  FColumnLabels.clear();
  // FColumnLabels[0] is the caption and FColumnLabels[j] the label of case j. FSheet is not null
  // here, since ReadInputStep returns early without a sheet.
  if (FLabelCol > 0) {
    FColumnLabels << FSheet->GetColName(FLabelCol);
    for (int j = 1; j <= n; ++j) FColumnLabels << FSheet->Cells(FLabelCol, FCaseRows[j]);
  } else {
    FColumnLabels << QStringLiteral("(Case numbers)");
    for (int j = 1; j <= n; ++j) FColumnLabels << QString::number(FCaseRows[j]);
  }
  FLabelsLine = LabelsLineOf(FColumnLabels);

  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      double v = 0;
      // At the first non-numeric cell the sheet cursor is moved there and reading stops, leaving
      // the matrix partly filled.
      if (!FSheet->GetNumber(FInputCols[i], FCaseRows[j], v)) {
        FSheet->SetCol(FInputCols[i]);
        FSheet->SetRow(FCaseRows[j]);
        return meBadValue;
      }
      (*FInputMatrix)(i, j) = v;
    }
  return 0;
}

void TVX_MWiz::BuildDefaultTolerances() {
  ::BuildDefaultTolerances(*FInputMatrix, FVarCount, FCaseCount, Options(), *FToleranceMatrix);
}

// ---- weights ------------------------------------------------------------------------------------

void TVX_MWiz::ShowWeights() {
  const QScopedValueRollback<bool> updating(FUpdatingWeights, true);
  // Covers only the first FVarCount columns, creating any missing weight cell.
  for (int i = 1; i <= FVarCount && i <= MWStringGridWeight->columnCount(); ++i) {
    const QString text = GeneralText((*FWeights)[i]);
    if (QTableWidgetItem* item = MWStringGridWeight->item(1, i - 1))
      item->setText(text);
    else
      MWStringGridWeight->setItem(1, i - 1, new QTableWidgetItem(text));
  }
}

void TVX_MWiz::MWStringGridWeightSetEditText(QObject*, int ACol, int ARow, const QString& Value) {
  // Only row 1 within the current variables counts; unparsable text leaves the old weight.
  if (ARow != 1 || ACol < 0 || ACol >= FVarCount) return;
  double v = 0;
  if (!TryTextToFloat(Value.trimmed(), v)) return;
  (*FWeights)[ACol + 1] = v;
  FWeightsChanged = true;
}

void TVX_MWiz::MWStringGridWeightExit(QObject*) {
  for (int i = 1; i <= FVarCount; ++i) {
    double& w = (*FWeights)[i];
    // A weight of -2 becomes 2, and 0 becomes 1 after the warning.
    w = std::abs(w);
    if (w == 0) {
      UiServices().MessageDlg(QStringLiteral("Row Weights: Zero entry for component ") + VarName(i) +
                                  QStringLiteral("\n\r") + QStringLiteral("This entry will be (re)set to 1."),
                              mtWarning, mbOKOnly, 0);
      w = 1;
    }
  }
  ShowWeights();
}

void TVX_MWiz::MWSBtnResetWeightsClick(QObject*) {
  for (int i = 1; i <= MaxMatrixSize; ++i) (*FWeights)[i] = 1.0;
  ShowWeights();
  FWeightsChanged = true;
}

// ---- SVD step -----------------------------------------------------------------------------------

void TVX_MWiz::SvdStep() {
  // A weight being edited when Next is reached without leaving the grid (a shortcut key) is
  // settled first, so that no zero weight reaches the decomposition.
  if (QWidget* focus = QApplication::focusWidget(); focus && IsInside(focus, MWStringGridWeight)) {
    MWBNextFinish->setFocus(Qt::OtherFocusReason);  // commits an open cell editor, then leaves the grid
    // If focus could not leave the grid, the weights are settled here directly.
    if (QWidget* still = QApplication::focusWidget(); still && IsInside(still, MWStringGridWeight))
      MWStringGridWeightExit(MWStringGridWeight);
  }

  TWaitCursor wait;
  // RunSvdStep may update the flags, and they are copied back below.
  TSvdStepFlags flags{FWeightingOn, FSvdNeeded, FWeightsChanged};
  const TSvdStepInput in{*FInputMatrix, FVarCount,        FCaseCount, MWChkBoxWeight->isChecked(),
                         MWChkBoxOutWeighted->isChecked(), *FWeights, FRefGap,    FOutSVD};
  const TSvdStepOutput out{*FUMatrix,   *FVMatrix, *FSingularValues, FSVOrder, FNumericRank,
                           FNumericZT, FGuessZT,  FGapValue,        FGuessRank};
  int code = 0;
  // Any result other than failure or computed leaves the existing values on the page unchanged.
  const TSvdStepResult result = RunSvdStep(in, flags, out, FReport, code);
  FWeightingOn = flags.WeightingOn;
  FWeightsChanged = flags.WeightsChanged;
  if (result == ssFailed) {
    ShowMatrixError(code, QStringLiteral("MAW(2)"));
    return;
  }
  if (result == ssComputed) {
    PanelNumericZero->setText(ExponentText(FNumericZT, 15) + QLatin1Char(' '));
    MWPanelNumericRank->setText(QString::number(FNumericRank));
    {
      const QScopedValueRollback<bool> updating(FUpdatingSpin, true);
      // A rank of 4 gives 1..4, and a rank of 0 gives 0..0.
      MWSpinEditDesiredRank->setRange(std::min(1, FNumericRank), FNumericRank);
    }
    ShowSingularValues();
    MWNumEditGuessThreshold->SetValue(FGuessZT);
    // Recomputes the guess rank and moves the spin to it.
    UpdateGuessRank(true);
    // A new decomposition makes earlier tests stale.
    FTestedRanks = 0;
    FLastTestedRank = 0;
    if (FSvdNeeded) {
      FSvdNeeded = false;
      // The reaction grid is rebuilt only after a full decomposition, not after a weight-only
      // rerun.
      FReacGridReset = true;
    }
  }
  ShowPage(3);
}

double TVX_MWiz::LargestSV(int k) const { return ::LargestSV(*FSingularValues, FSVOrder, FCaseCount, k); }

void TVX_MWiz::ShowSingularValues() {
  const int n = FCaseCount;
  MWStringGridSValues->setColumnCount(n);
  const int width = MWStringGridSValues->fontMetrics().horizontalAdvance(QStringLiteral("0.0000000000"));
  for (int k = 0; k < n; ++k) {
    MWStringGridSValues->setColumnWidth(k, width);
    // FSVOrder is 1-based, so display position k + 1 names the stored value shown in column k.
    MWStringGridSValues->setItem(0, k, new QTableWidgetItem(ExponentText((*FSingularValues)[FSVOrder[k + 1]], 5)));
  }
}

void TVX_MWiz::GuessZeroThreshold(double& Threshold, double& GapValue) {
  ::GuessZeroThreshold(*FSingularValues, FCaseCount, FNumericZT, FRefGap, Threshold, GapValue);
}

void TVX_MWiz::UpdateGuessRank(bool SyncRank) {
  FGuessRank = GuessRankOf(*FSingularValues, FCaseCount, FNumericRank, FNumericZT, FGuessZT);
  MWPanelThresholdRank->setText(QString::number(FGuessRank));
  // SetDesiredRank moves the spin without running its handler; the handler itself passes false, so
  // the two never call each other in a loop.
  if (SyncRank && MWSpinEditDesiredRank->value() != FGuessRank) SetDesiredRank(FGuessRank);
  // The plot is repainted only while visible.
  if (MWPanelSVPlot->isVisible()) MWPaintBoxSValues->update();
  UpdateControls();
}

void TVX_MWiz::SetDesiredRank(int Value) {
  const QScopedValueRollback<bool> updating(FUpdatingSpin, true);
  MWSpinEditDesiredRank->setValue(Value);
}

void TVX_MWiz::MWSpinEditDesiredRankChange(QObject*) {
  // The desired rank decides the threshold, which is then shown without passing through the edit's
  // checks.
  FGuessZT = DesiredRankThreshold(*FSingularValues, FSVOrder, FCaseCount, MWSpinEditDesiredRank->value(),
                                  FNumericRank, FNumericZT);
  MWNumEditGuessThreshold->SetValue(FGuessZT);
  UpdateGuessRank(false);
}

void TVX_MWiz::MWNumEditGuessThresholdChange(QObject*) {
  const double x = MWNumEditGuessThreshold->Value();
  const double largest = FCaseCount > 0 ? LargestSV(1) : 0;
  // With numeric zero threshold 1e-12 and largest singular value 5, typing 10 is reverted while
  // 1e-3 is accepted.
  if (!std::isfinite(x) || x < FNumericZT || x > largest) {
    MWNumEditGuessThreshold->SetValue(FGuessZT);
    return;
  }
  FGuessZT = x;
  UpdateGuessRank(true);
}

void TVX_MWiz::UpDownEditGuessThresholdClick(QObject*, TUDBtnType Button) {
  const double v = MWNumEditGuessThreshold->Value();
  // 1e-3 becomes 2e-3 or 5e-4; going through UserSetValue means a step past the largest singular
  // value is reverted.
  MWNumEditGuessThreshold->UserSetValue(Button == btNext ? v * 2 : v / 2);
}

void TVX_MWiz::MWSBtnShowSVPlotClick(QObject*) {
  // Visibility relative to the page does not depend on whether the window itself is shown.
  const bool show = !MWPanelSVPlot->isVisibleTo(MWTabSheetModel);
  MWPanelSVPlot->setVisible(show);
  UpDownPlotThreshold->setVisible(show);
  MWGroupBoxRankCalc->setVisible(!show);
  MWSBtnShowSVPlot->setChecked(show);
}

// ---- model test ---------------------------------------------------------------------------------

void TVX_MWiz::MWSBtnTestModelClick(QObject*) {
  const int r = MWSpinEditDesiredRank->value();
  // FTestedRanks keeps one bit per rank, so rank 2 is bit value 4; ranks outside 0..63 are not
  // tracked and never ask.
  if (r >= 0 && r < 64 && (FTestedRanks >> r & 1u)) {
    const QPoint at = frameGeometry().topLeft();
    if (UiServices().MessageDlgPos(QStringLiteral("A model matrix of rank %1 has been already tested.\n\rRepeat "
                                                  "testing ?")
                                       .arg(r),
                                   mtConfirmation, mbYesNo, 0, at.x() - 1, at.y() + 10) != mrYes)
      return;
  }
  {
    // Free again however the test ends: one short of memory leaves the wizard usable.
    const TAtScopeEnd notBusy([this] { SetBusy(false); });
    SetBusy(true);
    // Also writes the test to the report.
    TestModel(true);
  }
  // Recorded only after the test has run.
  if (r >= 0 && r < 64) FTestedRanks |= uint64_t{1} << r;
  FLastTestedRank = r;
}

void TVX_MWiz::TestModel(bool Output) {
  TWaitCursor wait;
  const int m = FVarCount, n = FCaseCount;
  const int r = MWSpinEditDesiredRank->value();
  // The model counts as the test's only once the test has brought it back to the input's units.
  FModelFromLastTest = false;
  // Builds the rank-r model from U, V and the singular values; without output nothing else is
  // done.
  ModelOfRank(*FUMatrix, *FVMatrix, *FSingularValues, FSVOrder, m, n, r, *FModelMatrix);
  if (!Output) return;
  const TModelTestInput in{.X = *FInputMatrix,
                           .T = *FToleranceMatrix,
                           .Weights = *FWeights,
                           .M = m,
                           .N = n,
                           .R = r,
                           .Weighting = MWChkBoxWeight->isChecked(),
                           .OutModel = MWChkBoxOutModel->isChecked(),
                           .OutResiduals = MWCheckBoxOutTestRes->isChecked(),
                           .LabelsLine = FLabelsLine};
  WriteModelTest(in, *FModelMatrix, FReport);
  FModelFromLastTest = true;
}

// ---- model step ---------------------------------------------------------------------------------

void TVX_MWiz::ModelStep() {
  TWaitCursor wait;
  const int m = FVarCount, n = FCaseCount;
  const int r = MWSpinEditDesiredRank->value();
  // At the numeric rank the input itself, weighted when weighting is on, serves as the model, with
  // no warning.
  if (r == FNumericRank) {
    FModelIsInput = true;
    FModelFromLastTest = false;
    InputAsModel(*FInputMatrix, m, n, MWChkBoxWeight->isChecked(), *FWeights, *FModelMatrix);
  } else {
    // A guess threshold at or above the gap value warns, and the user may stop here.
    if (FGuessZT >= FGapValue) {
      UiServices().Beep();
      if (UiServices().MessageDlg(QStringLiteral("The requested matrix model might deviate substantially from input "
                                                 "matrix.\n\rIt is advised that you check (test) that the model is "
                                                 "acceptable before proceeding.\n\r\n\rProceed anyway ?"),
                                  mtWarning, mbYesNo, 0) != mrYes)
        return;
    }
    // The last test's model is used only while the model matrix still holds it (an earlier visit
    // of this step may have replaced it by another rank's model or by the input).
    if (r != FLastTestedRank || !FModelFromLastTest) TestModel(false);
    FModelIsInput = false;
    // When the grid is kept and some cases are excluded, the user may include them all again.
    if (!FReacGridReset) {
      bool allIncluded = true;
      for (int j = 1; j <= n; ++j)
        if (static_cast<size_t>(j) >= FReacSetup.size() || !FReacSetup[j].Included) allIncluded = false;
      if (!allIncluded &&
          UiServices().MessageDlg(QStringLiteral("A matrix model is being analyzed.\n\rReset WM (working matrix) to "
                                                 "comprise all compositions again?"),
                                  mtConfirmation, mbYesNo, 0) == mrYes)
        for (int j = 1; j <= n; ++j) SetReacIncluded(j, true);
    }
  }
  if (FReacGridReset) {
    FReacGridReset = false;
    // One heading row plus one row per case; every case starts unassigned.
    MWStringGridReacSetup->setRowCount(n + 1);
    FReacSetup.resize(n + 1);
    for (int j = 1; j <= n; ++j) {
      MWStringGridReacSetup->setItem(j, 0, FixedItem(j < FColumnLabels.size() ? FColumnLabels[j] : QString()));
      SetReacAssemblage(j, asAny);
    }
    // The working matrix starts with no columns, and IncludeAll1 then adds every case.
    FReactions.FWMColumns.reset();
    PMModifySetClick(IncludeAll1);
  } else {
    // Passing the wizard itself as sender changes no inclusion but makes ModifySet recompute with
    // the current set.
    PMModifySetClick(this);
  }
  ShowPage(4);
  // Fitted after the page is shown, so the layout widths are known.
  FitReacGrid();
}

void TVX_MWiz::FitReacGrid() {
  QTableWidget* g = MWStringGridReacSetup;
  const QFontMetrics fm(g->font());
  int labels = 44;
  for (int j = 1; j < g->rowCount(); ++j)
    if (const QTableWidgetItem* item = g->item(j, 0)) labels = std::max(labels, fm.horizontalAdvance(item->text()) + 8);
  const int others = g->columnWidth(1) + g->columnWidth(2);
  int frame = 2 * g->frameWidth() + 1;
  int rowsHeight = 0;
  for (int j = 0; j < g->rowCount(); ++j) rowsHeight += g->rowHeight(j);
  // When the rows are taller than the grid, the vertical scroll bar's width is added.
  if (rowsHeight > g->height() - 2 * g->frameWidth()) frame += g->verticalScrollBar()->sizeHint().width();
  // The room the page leaves beside the narrowest the WM properties and the commands can be.
  auto* l = qobject_cast<QGridLayout*>(MWTabSheetReactions->layout());
  int right = 0;
  for (int row : {2, 3})
    if (QLayoutItem* item = l->itemAtPosition(row, 1)) right = std::max(right, item->minimumSize().width());
  const QMargins m = l->contentsMargins();
  // Page 470, margins 9 and 9, spacing 6 and right side 250 leave 196; with others 100 and frame 3
  // the label column is capped at 93.
  const int room = MWPageControl->contentsRect().width() - m.left() - m.right() - l->horizontalSpacing() - right;
  labels = std::max(44, std::min(labels, room - others - frame));
  g->setColumnWidth(0, labels);
  g->setFixedWidth(labels + others + frame);
}

QString TVX_MWiz::ReacCells(int ACol, int ARow) const {
  const QTableWidgetItem* item = MWStringGridReacSetup->item(ARow, ACol);
  // A missing cell reads as empty.
  return item ? item->text() : QString();
}

void TVX_MWiz::ShowReacCell(int ACol, int ARow, const QString& Value) {
  if (QTableWidgetItem* item = MWStringGridReacSetup->item(ARow, ACol))
    item->setText(Value);
  else
    MWStringGridReacSetup->setItem(ARow, ACol, new QTableWidgetItem(Value));
}

void TVX_MWiz::SetReacIncluded(int ARow, bool Included) {
  // Rows outside 1..size-1, including the heading row, are ignored.
  if (ARow < 1 || static_cast<size_t>(ARow) >= FReacSetup.size()) return;
  FReacSetup[ARow].Included = Included;
  ShowReacCell(1, ARow, InclusionText(Included));
}

void TVX_MWiz::SetReacAssemblage(int ARow, TAssemblage Mark) {
  if (ARow < 1 || static_cast<size_t>(ARow) >= FReacSetup.size()) return;
  FReacSetup[ARow].Assemblage = Mark;
  ShowReacCell(2, ARow, AssemblageText(Mark));
}

// ---- report writer ------------------------------------------------------------------------------

void TVX_MWiz::SetTextPadTabs(int TabCount) { FReport.SetTextPadTabs(TabCount); }

void TVX_MWiz::FlushOutput(int TabCount) { FReport.FlushOutput(TabCount); }

void TVX_MWiz::OutputHeader() {
  TMWizReportHeader h;
  h.VersionText = Links.VersionText ? Links.VersionText() : QString();
  h.DataFileName = Links.DataFileName ? Links.DataFileName() : QString();
  h.DateTimeText = FormatDateTime(QStringLiteral("c"), Now());
  for (int j = 1; j <= FCaseCount; ++j) h.CaseRows << FCaseRows[j];
  h.Labels = FLabelCol > 0;
  h.LabelsLine = FLabelsLine;
  h.Comments = FCommentCol > 0 && FSheet;
  if (h.Comments)
    for (int j = 1; j <= FCaseCount; ++j) h.CommentTexts << FSheet->Cells(FCommentCol, FCaseRows[j]);
  h.CommentCaption = CBoxSecondary->currentText();
  FReport.OutputHeader(h, FCaseCount + 1);
}

void TVX_MWiz::OutputMatrix(const TMatrix& Matrix, int Rows, const QString& Title, bool WithNames, int Cols,
                            bool FitColumns) {
  FReport.OutputMatrix(Matrix, Rows, Title, WithNames, Cols, FitColumns);
}

void TVX_MWiz::OutputMatrix(const TVector& Vector, int Rows, const QString& Title, bool WithNames, int Cols) {
  FReport.OutputMatrix(Vector, Rows, Title, WithNames, Cols);
}

// ---- options, tolerance editor and plot ----------------------------------------------------------

// The option fields of a plain options value and of the wizard, in the same order.
template <class O>
static auto OptionFields(O& o) {
  return std::tie(o.FilterRDups, o.NormReac, o.OutTol, o.OutSVD, o.OutFFormat, o.RTolMajor, o.RTolMinor,
                  o.RTolTrace, o.RTolAbsent, o.RefGap);
}

TMWizOptions TVX_MWiz::Options() const {
  TMWizOptions o;
  OptionFields(o) = WizardOptionFields(*this);
  return o;
}

void TVX_MWiz::SetOptions(const TMWizOptions& Options) { WizardOptionFields(*this) = OptionFields(Options); }

void TVX_MWiz::LoadOptions() {
  const QString section = ZVFormPlacementMWiz ? ZVFormPlacementMWiz->GetSaveKey() : QStringLiteral("VX_MWiz");
  const TIniFile ini(ZVFormPlacementMWiz ? ZVFormPlacementMWiz->SaveName() : SettingsFileName());
  SetOptions(ReadMWizOptions(ini, section));
}

void TVX_MWiz::SaveOptions() {
  const QString section = ZVFormPlacementMWiz ? ZVFormPlacementMWiz->GetSaveKey() : QStringLiteral("VX_MWiz");
  TIniFile ini(ZVFormPlacementMWiz ? ZVFormPlacementMWiz->SaveName() : SettingsFileName());
  WriteMWizOptions(ini, section, Options());
}

void TVX_MWiz::MWOptionsClick(QObject*) {
  const auto dlg = std::make_unique<TVX_MWOptions>(this);
  VX_MWOptions = dlg.get();
  if (dlg->exec() != QDialog::Accepted) return;
  if (const int nf = dlg->NumberFormatIndex(); nf >= 0) FOutFFormat = nf;
  FNormReac = dlg->MWOpChkBoxReacNormalize->isChecked();
  FOutSVD = dlg->MWChkBoxOutMatrices->isChecked();
  FOutTol = dlg->CheckBoxOutTol->isChecked();
  FFilterRDups = dlg->MWOpChkBoxFilterRDups->isChecked();
  FRefGap = dlg->MWSpinEditRefGap->value();
  if (dlg->FRTolChanged) {
    FRTolMajor = dlg->FSpinEditErrMajor->Value();
    FRTolMinor = dlg->FSpinEditErrMinor->Value();
    FRTolTrace = dlg->FSpinEditErrTrace->Value();
    FRTolAbsent = dlg->FSpinEditErrAbsent->Value();
    if (ActivePageIndex() >= 2) BuildDefaultTolerances();
  }
}

void TVX_MWiz::MWSBtnEditErrClick(QObject*) {
  const auto dlg = std::make_unique<TVX_MWErrMatrix>(this);
  VX_MWErrMatrix = dlg.get();
  if (dlg->exec() != QDialog::Accepted) return;
  TMWErrGrid* g = dlg->MWStringGridErr;
  g->HideEditor();  // an open cell editor keeps its text
  TMatrix& T = *FToleranceMatrix;
  const bool changed =
      ApplyToleranceCells(T, FVarCount, FCaseCount, [g](int ACol, int ARow) { return g->Cells(ACol, ARow); });
  if (changed && FOutTol)
    OutputMatrix(T, FVarCount, QStringLiteral("New matrix of tolerances in effect:"), true, FCaseCount);
}

void TVX_MWiz::MWPaintBoxSValuesPaint(QObject*) {
  PaintSingularValues(MWPaintBoxSValues->Canvas(), MWPaintBoxSValues->width(), MWPaintBoxSValues->height());
}

TSVPlotData TVX_MWiz::SVPlotData() const {
  TSVPlotData d;
  for (int i = 1; i <= FCaseCount; ++i) d.Values.push_back((*FSingularValues)[FSVOrder[i]]);
  d.NumericZT = FNumericZT;
  d.GuessZT = FGuessZT;
  d.GapValue = FGapValue;
  return d;
}

void TVX_MWiz::PaintSingularValues(TCanvas& Canvas, int Wd, int Ht) {
  PaintSingularValuePlot(Canvas, Wd, Ht, SVPlotData());
}

// ---- reaction analyses --------------------------------------------------------------------------

void TVX_MWiz::ShowWorkingMatrixInfo() {
  const TReactionAnalyses& r = FReactions;
  RPanelSetCols->setText(QString::number(r.FWMColCount));
  RPanelSetRank->setText(TReactionAnalyses::PanelText(r.FWMRank));
  RPanelSetUnivariants->setText(TReactionAnalyses::PanelText(r.FWMUnivariants));
  RPanelSetInvariants->setText(TReactionAnalyses::PanelText(r.FWMInvariants));
  RPanelColsA->setText(QString::number(r.FAssemblageACount));
  RPanelColsB->setText(QString::number(r.FAssemblageBCount));
}

void TVX_MWiz::PMModifySetClick(QObject* Sender) {
  const int n = FCaseCount;
  if (Sender == IncludeAll1) {
    for (int j = 1; j <= n; ++j) SetReacIncluded(j, true);
  } else if (Sender == Include1 || Sender == Exclude1) {
    // Rows are taken from every selected range, skipping the heading row and stopping at the last
    // case.
    for (const QTableWidgetSelectionRange& r : MWStringGridReacSetup->selectedRanges())
      for (int j = std::max(1, r.topRow()); j <= r.bottomRow() && j <= n; ++j)
        SetReacIncluded(j, Sender == Include1);
  }
  const TWaitCursor wait;  // the working matrix's rank
  // The panels are refreshed only when ModifySet reports true; its last argument is true only when
  // the wizard itself is the sender.
  if (FReactions.ModifySet(*FModelMatrix, FVarCount, FCaseCount, FColumnLabels, FReacSetup, Sender == this))
    ShowWorkingMatrixInfo();
  UpdateControls();
}

void TVX_MWiz::PMModifyAssemblageClick(QObject* Sender) {
  // Any sender other than the A and B entries clears the mark.
  const TAssemblage mark = Sender == AssemblageA1 ? asA : Sender == AssemblageB1 ? asB : asAny;
  for (const QTableWidgetSelectionRange& r : MWStringGridReacSetup->selectedRanges())
    for (int j = std::max(1, r.topRow()); j <= r.bottomRow() && j <= FCaseCount; ++j) SetReacAssemblage(j, mark);
  // Assemblage marks change only the counts, so the working matrix is not rebuilt.
  FReactions.UpdateWorkingMatrixInfo(false, FReacSetup);
  ShowWorkingMatrixInfo();
  UpdateControls();
}

TReactionOptions TVX_MWiz::ReactionOptions() const {
  // The weighting flag is read from the check box at call time.
  return TReactionOptions{FOutFFormat, FNormReac, FOutSVD, FFilterRDups, MWChkBoxWeight->isChecked()};
}

void TVX_MWiz::MWBBtnRSpaceClick(QObject*) {
  const TWaitCursor wait;
  // Tells the analysis whether the model is the input, together with the decomposition.
  FReactions.ReactionSpace(ReactionOptions(), TWizardDecomposition{FModelIsInput, FUMatrix.get(), FVMatrix.get(),
                                                                   FSingularValues.get(), FNumericZT});
}

void TVX_MWiz::MWBBtnUnivariantsClick(QObject*) {
  const TWaitCursor wait;
  FReactions.Univariants(ReactionOptions());
}

void TVX_MWiz::MWBBtnIntersectClick(QObject*) {
  const TWaitCursor wait;
  FReactions.Intersections(ReactionOptions());
}

void TVX_MWiz::MWBBtnInvariantsClick(QObject*) {
  UiServices().MessageDlg(QStringLiteral("Sorry, implementation of this function is not yet finished."),
                          mtInformation, mbOKOnly, 0);
}

void TVX_MWiz::MWStringGridReacSetupMouseDown(QObject*, int X, int Y) {
  const QModelIndex at = MWStringGridReacSetup->indexAt(QPoint(X, Y));
  FReacMouseCol = at.isValid() ? at.column() : -1;
  // -1 marks a press outside any cell.
  FReacMouseRow = at.isValid() ? at.row() : -1;
}

void TVX_MWiz::MWStringGridReacSetupDblClick(QObject*) {
  // Double clicks on the label column or the heading row do nothing.
  if (FReacMouseCol == 0 || FReacMouseRow == 0) return;
  const int col = MWStringGridReacSetup->currentColumn(), row = MWStringGridReacSetup->currentRow();
  if (row < 1 || static_cast<size_t>(row) >= FReacSetup.size()) return;
  if (col == 1) {
    // Going through the menu handler keeps the working matrix and panels in step, just as a menu
    // choice would.
    PMModifySetClick(FReacSetup[row].Included ? Exclude1 : Include1);
  } else if (col == 2) {
    const TAssemblage next = CycledAssemblage(FReacSetup[row].Assemblage);
    // The next assemblage is mapped to its menu entry, so the same handler applies it.
    PMModifyAssemblageClick(next == asA ? AssemblageA1 : next == asB ? AssemblageB1 : AssemblageUndefined1);
  }
}
