/*
 * Edits the display attributes of columns in the owning data window's sheet, one tab page each: a
 * number format with its digits and precision, a date-time pattern, a time pattern and a
 * horizontal alignment. ShowColumn loads one column into the controls. Each control's signal then
 * runs a handler that refreshes the number sample or the notes and calls MarkChanged, which
 * enables Apply; ApplyFormat writes the choices to every column of the sheet's selection and
 * clears the mark. The list boxes show formatted samples while FDateTimeFormats and FTimeFormats
 * hold the patterns at the same indexes, so a row number is the key between them. The default
 * buttons read or write the sheet model's defaults for the page shown only.
 */
#include "datawindow/VXDispFormat.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/SheetCore.h"
#include "datawindow/NumFormatRules.h"
#include "datawindow/VXMain.h"
#include "platform/DateTimeUtil.h"
#include "platform/DialogParts.h"
#include "platform/FormFont.h"
#include "platform/SysUtils.h"

namespace {

constexpr unsigned kListColor = 0xBAF0F8;  // 0x00BBGGRR: red 248, green 240, blue 186

// Row i of the date-time list box shows pattern i formatted on a sample instant, except row 0,
// whose text FormCreate sets itself.
const char* const kDateTimePatterns[] = {
    "c",      "ddd",     "dddd",      "mmm",     "mmmm",   "mmm/yy",           "mmmm/yyyy",
    "yyyy",   "ddddd",   "ddddd t",   "ddddd tt", "ddddd h:nn am/pm", "ddddd h:nn:ss am/pm",
    "dddddd", "dddddd t", "dddddd tt", "dddddd h:nn am/pm", "dddddd h:nn:ss am/pm"};
const char* const kTimePatterns[] = {"t",     "tt",    "h:nn am/pm", "h:nn:ss am/pm", "h:n",         "h:n:s",
                                     "hh:nn", "hh:nn:ss", "h:n am/pm", "h:n:s am/pm", "hh:nn am/pm", "hh:nn:ss am/pm"};

// kAlignItems and kAlignNotes share one index, which is also the radio button's id and the
// TCCHAlignment value, 0 to 3.
const char* const kAlignItems[] = {"Auto", "Lef Justified", "Right Justified", "Centered"};
const char* const kAlignNotes[] = {
    ("Auto: Horizontal alignment of cells will depend on their contents. Numbers will appear right-justified, "
     "dates and time will appear centered and plain text will appear left-justified."),
    "LefJustify: Cell contents (either numbers, dates, time or text) will appear left-justified.",
    "RightJustify: Cell contents (either numbers, dates, time or text) will appear right-justified.",
    "Centered: Cell contents (either numbers, dates, time or text) will appear centered."};

// Index of Pattern in List, compared ignoring case; -1 when it is not there.
int IndexOfText(const QStringList& List, const QString& Pattern) {
  // A linear search; with duplicates the first match wins.
  for (int i = 0; i < List.size(); ++i)
    if (List[i].compare(Pattern, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QListWidget* MakeFormatList(QWidget* Parent) {
  auto* list = new QListWidget(Parent);
  QPalette p = list->palette();
  p.setColor(QPalette::Base, QColor(kListColor & 0xFF, (kListColor >> 8) & 0xFF, (kListColor >> 16) & 0xFF));
  list->setPalette(p);
  return list;
}

QToolButton* MakeWidthButton(QWidget* Parent) {
  auto* b = new QToolButton(Parent);
  // A double arrow; each of the three pages gets one, and they all run the same handler.
  b->setText(QStringLiteral("\u2194"));
  b->setToolTip(QStringLiteral("Adjust column width(s)"));
  b->setAutoRaise(true);
  return b;
}

}  // namespace

TVX_DispFormat::TVX_DispFormat(TVX_Main* AOwner) : QDialog(AOwner), FMain(AOwner) {
  setObjectName(QStringLiteral("VX_DispFormat"));
  setWindowTitle(QStringLiteral("Column Display Format"));
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  DFPageControl = new QTabWidget(this);
  // Created without a parent; addTab makes the tab widget their parent.
  DFTabSheetNumber = new QWidget;
  DFTabSheetDateTime = new QWidget;
  DFTabSheetTime = new QWidget;
  DFTabSheetAlignment = new QWidget;
  DFPageControl->addTab(DFTabSheetNumber, QStringLiteral(" &Number "));
  DFPageControl->addTab(DFTabSheetDateTime, QStringLiteral(" &Date/Time "));
  DFPageControl->addTab(DFTabSheetTime, QStringLiteral(" &Time "));
  DFPageControl->addTab(DFTabSheetAlignment, QStringLiteral(" &Alignment "));
  DFPageControl->setCurrentIndex(0);

  // Number page.
  DFListBoxFloatFormat = MakeFormatList(DFTabSheetNumber);
  // The row order must follow TFloatFormat, since rows are cast to and from it directly.
  DFListBoxFloatFormat->addItems({QStringLiteral("General"), QStringLiteral("Exponent"), QStringLiteral("Fixed"),
                                  QStringLiteral("Number")});
  DFLabelNumSample = new QLabel(QStringLiteral("123.4567890123456"), DFTabSheetNumber);
  DFLabelNumSample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  DFLabelNumSample->setAlignment(Qt::AlignCenter);
  DFLabelDigits = new QLabel(QStringLiteral("Decimal digits:"), DFTabSheetNumber);
  DFSpinEditDigits = new QSpinBox(DFTabSheetNumber);
  // QSpinBox clamps setValue to this range, so ShowColumn and the defaults cannot put a value
  // outside the NumFormatRules limits.
  DFSpinEditDigits->setRange(MinNumDigits, MaxNumDigits);
  // These start values last only until ShowColumn or a default button sets others.
  DFSpinEditDigits->setValue(3);
  DFLabelPrecision = new QLabel(QStringLiteral("Precision:"), DFTabSheetNumber);
  DFSpinEditPrecision = new QSpinBox(DFTabSheetNumber);
  DFSpinEditPrecision->setRange(MinNumPrecision, MaxNumPrecision);
  DFSpinEditPrecision->setValue(2);
  // The spin edits change through their arrows only.
  for (QSpinBox* s : {DFSpinEditDigits, DFSpinEditPrecision}) s->findChild<QLineEdit*>()->setReadOnly(true);
  DFLabelNumNotes = new QLabel(DFTabSheetNumber);
  DFLabelNumNotes->setWordWrap(true);
  DFLabelNumNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  DFSButtonAutoColWidth1 = MakeWidthButton(DFTabSheetNumber);
  {
    auto* grid = new QGridLayout(DFTabSheetNumber);
    grid->addWidget(new QLabel(QStringLiteral("Format:"), DFTabSheetNumber), 0, 0);
    grid->addWidget(DFListBoxFloatFormat, 1, 0, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sample:"), DFTabSheetNumber), 0, 1, 1, 2);
    grid->addWidget(DFLabelNumSample, 1, 1, 1, 2);
    grid->addWidget(DFLabelDigits, 2, 1);
    grid->addWidget(DFSpinEditDigits, 2, 2);
    grid->addWidget(DFLabelPrecision, 3, 1);
    grid->addWidget(DFSpinEditPrecision, 3, 2);
    grid->addWidget(DFSButtonAutoColWidth1, 4, 2, Qt::AlignRight);
    grid->addWidget(DFLabelNumNotes, 6, 0, 1, 3);
    // The notes row takes the spare height, so the controls above keep their size.
    grid->setRowStretch(6, 1);
  }

  // Date/Time page.
  DFListBoxDateTimeFormat = MakeFormatList(DFTabSheetDateTime);
  DFSButtonAutoColWidth2 = MakeWidthButton(DFTabSheetDateTime);
  {
    auto* note = new QLabel(
        QStringLiteral("Date/Time formats apply to date entries. The time part is optional (will default to 0:00 if "
                       "missing and the chosen format displays it). Time entries (no date) will use the format "
                       "specified inTime."),
        DFTabSheetDateTime);
    note->setWordWrap(true);
    auto* v = new QVBoxLayout(DFTabSheetDateTime);
    v->addWidget(note);
    v->addWidget(DFListBoxDateTimeFormat, 1);
    v->addWidget(DFSButtonAutoColWidth2, 0, Qt::AlignRight);
  }

  // Time page.
  DFListBoxTimeFormat = MakeFormatList(DFTabSheetTime);
  DFSButtonAutoColWidth3 = MakeWidthButton(DFTabSheetTime);
  {
    auto* note = new QLabel(
        QStringLiteral("Time formats apply to entries that contain only a time expression. Entries containing a "
                       "date (followed or not by a time) will use the format specified in Date/Time."),
        DFTabSheetTime);
    note->setWordWrap(true);
    auto* v = new QVBoxLayout(DFTabSheetTime);
    v->addWidget(note);
    v->addWidget(DFListBoxTimeFormat, 1);
    v->addWidget(DFSButtonAutoColWidth3, 0, Qt::AlignRight);
  }

  // Alignment page.
  DFRadioGrpHAlignment = new QGroupBox(DFTabSheetAlignment);
  // The button group, not the group box, knows which radio button is checked; it is parented to
  // the dialog.
  DFRadioGrpHAlignmentButtons = new QButtonGroup(this);
  {
    auto* v = new QVBoxLayout(DFRadioGrpHAlignment);
    for (int i = 0; i < 4; ++i) {
      auto* rb = new QRadioButton(QString::fromLatin1(kAlignItems[i]), DFRadioGrpHAlignment);
      DFRadioGrpHAlignmentButtons->addButton(rb, i);
      v->addWidget(rb);
    }
    DFLabelHAlignNotes = new QLabel(DFTabSheetAlignment);
    DFLabelHAlignNotes->setWordWrap(true);
    DFLabelHAlignNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* page = new QHBoxLayout(DFTabSheetAlignment);
    page->addWidget(DFRadioGrpHAlignment);
    page->addWidget(DFLabelHAlignNotes, 1);
  }

  // Buttons: none is the default or the Escape button.
  DFButtonHlp = new QPushButton(QStringLiteral("&Help"), this);
  DFButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  DFButtonOK = new QPushButton(QStringLiteral("&OK"), this);
  DFButtonApply = new QPushButton(QStringLiteral("&Apply"), this);
  // Off until some control marks a change.
  DFButtonApply->setEnabled(false);
  DFBButtonSetAsDef = new QPushButton(this);
  DFBButtonSetAsDef->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  DFBButtonSetAsDef->setToolTip(QStringLiteral("Set as new default"));
  DFBButtonRestoreDef = new QPushButton(this);
  DFBButtonRestoreDef->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  DFBButtonRestoreDef->setToolTip(QStringLiteral("Restore default"));
  for (QPushButton* b : {DFButtonHlp, DFButtonCancel, DFButtonOK, DFButtonApply, DFBButtonSetAsDef, DFBButtonRestoreDef}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DFBButtonSetAsDef);
  buttons->addWidget(DFBButtonRestoreDef);
  buttons->addStretch(1);
  buttons->addWidget(DFButtonHlp);
  buttons->addWidget(DFButtonCancel);
  buttons->addWidget(DFButtonOK);
  buttons->addWidget(DFButtonApply);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DFPageControl, 1);
  layout->addLayout(buttons);

  // OK and Cancel only close the dialog with a result; neither writes to the sheet here.
  connect(DFButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(DFButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(DFButtonApply, &QPushButton::clicked, this, [this] { DFButtonApplyClick(DFButtonApply); });
  connect(DFBButtonRestoreDef, &QPushButton::clicked, this, [this] { DFButtonResetToDefClick(DFBButtonRestoreDef); });
  connect(DFBButtonSetAsDef, &QPushButton::clicked, this, [this] { DFButtonSetAsNewDefClick(DFBButtonSetAsDef); });
  for (QToolButton* b : {DFSButtonAutoColWidth1, DFSButtonAutoColWidth2, DFSButtonAutoColWidth3})
    connect(b, &QToolButton::clicked, this, [this, b] { DFSButtonAutoColWidthClick(b); });
  connect(DFListBoxFloatFormat, &QListWidget::currentRowChanged, this,
          [this] { DFListBoxFloatFormatClick(DFListBoxFloatFormat); });
  // Every change of a spin edit, one arrow step at a time, redraws the sample.
  connect(DFSpinEditDigits, &QSpinBox::valueChanged, this, [this] { DFSpinEditDigitsChange(DFSpinEditDigits); });
  connect(DFSpinEditPrecision, &QSpinBox::valueChanged, this,
          [this] { DFSpinEditPrecisionChange(DFSpinEditPrecision); });
  connect(DFListBoxDateTimeFormat, &QListWidget::currentRowChanged, this,
          [this] { DFListBoxDateTimeFormatClick(DFListBoxDateTimeFormat); });
  connect(DFListBoxTimeFormat, &QListWidget::currentRowChanged, this,
          [this] { DFListBoxTimeFormatClick(DFListBoxTimeFormat); });
  // Runs on a click only: checking a button from code emits no idClicked, so SetHAlignmentItem
  // calls the handler itself.
  connect(DFRadioGrpHAlignmentButtons, &QButtonGroup::idClicked, this,
          [this] { DFRadioGrpHAlignmentClick(DFRadioGrpHAlignment); });

  resize(420, 330);
  // Runs after every connect; FormCreate blocks the list boxes' signals while it fills them, so
  // loading marks no change.
  FormCreate(this);
}

TVX_DispFormat::~TVX_DispFormat() { FormDestroy(this); }

void TVX_DispFormat::FormCreate(QObject*) {
  SetFormFont(this);
  QFont sample = DFLabelNumSample->font();
  sample.setPixelSize(11);
  DFLabelNumSample->setFont(sample);

  // The sum is one date and time for the date-time samples; the time alone serves the time
  // samples.
  FSampleDateTime = EncodeDate(1986, 8, 16) + EncodeTime(9, 8, 5, 0);
  FSampleTime = EncodeTime(9, 8, 5, 0);
  // The patterns must exist before the list boxes are filled from them.
  BuildFormatLists();
  {
    const QSignalBlocker block(DFListBoxDateTimeFormat);
    // Row 0 is a fixed description instead of a formatted sample; its pattern still sits at index
    // 0 of FDateTimeFormats, so the loop starts at 1.
    DFListBoxDateTimeFormat->addItem(QStringLiteral("General (time displayed only if included)"));
    for (int i = 1; i < FDateTimeFormats.size(); ++i)
      DFListBoxDateTimeFormat->addItem(FormatDateTime(FDateTimeFormats[i], FSampleDateTime));
  }
  {
    const QSignalBlocker block(DFListBoxTimeFormat);
    for (const QString& p : FTimeFormats) DFListBoxTimeFormat->addItem(FormatDateTime(p, FSampleTime));
  }
}

// Empties both pattern lists; the list boxes keep their rows.
void TVX_DispFormat::FormDestroy(QObject*) {
  FDateTimeFormats.clear();
  FTimeFormats.clear();
}

void TVX_DispFormat::BuildFormatLists() {
  FDateTimeFormats.clear();
  FTimeFormats.clear();
  // Both lists are rebuilt from scratch, so calling this again gives no duplicates.
  for (const char* p : kDateTimePatterns) FDateTimeFormats << QString::fromLatin1(p);
  for (const char* p : kTimePatterns) FTimeFormats << QString::fromLatin1(p);
}

void TVX_DispFormat::UpdateNumberSample() {
  const int item = DFListBoxFloatFormat->currentRow();
  // No current row (-1) counts as row 0.
  FFloatFormat = uint8_t(item >= 0 ? item : 0);
  const auto format = TFloatFormat(FFloatFormat);
  DFLabelNumNotes->setText(NumberNote(format));
  DFLabelNumSample->setText(NumberSample(format, DFSpinEditPrecision->value(), DFSpinEditDigits->value()));
  // General shows neither spin edit, Exponent shows only Precision, and Fixed and Number show only
  // Digits.
  const bool digits = format == ffFixed || format == ffNumber;
  const bool precision = format == ffExponent;
  DFSpinEditDigits->setVisible(digits);
  DFLabelDigits->setVisible(digits);
  DFSpinEditPrecision->setVisible(precision);
  DFLabelPrecision->setVisible(precision);
  // Even a refresh from ShowColumn marks a change; ShowColumn clears the mark itself afterwards.
  MarkChanged();
}

void TVX_DispFormat::MarkChanged() {
  // FUnchanged and Apply's enabled state always move together; in this file only ShowColumn and
  // ApplyFormat clear both.
  FUnchanged = false;
  DFButtonApply->setEnabled(true);
}

void TVX_DispFormat::ShowColumn(int ACol) {
  TSheetModel* g = &FMain->SheetModel();
  const TNumFormat nf = g->GetColNumberFormat(ACol);
  {
    // The sample follows once, below.
    const QSignalBlocker b1(DFListBoxFloatFormat), b2(DFSpinEditDigits), b3(DFSpinEditPrecision);
    DFListBoxFloatFormat->setCurrentRow(int(nf.Format));
    DFSpinEditDigits->setValue(nf.Digits);
    DFSpinEditPrecision->setValue(nf.Precision);
  }
  UpdateNumberSample();
  // A column pattern that is not in the list gives row -1, which leaves that list with no current
  // row; ApplyFormat then keeps the column's pattern.
  DFListBoxDateTimeFormat->setCurrentRow(IndexOfText(FDateTimeFormats, g->GetColDateTimeFormat(ACol)));
  DFListBoxTimeFormat->setCurrentRow(IndexOfText(FTimeFormats, g->GetColTimeFormat(ACol)));
  SetHAlignmentItem(int(g->GetColHAlignment(ACol)));
  // The list and alignment changes above ran MarkChanged through their signals, so the mark is
  // cleared last.
  FUnchanged = true;
  DFButtonApply->setEnabled(false);
}

void TVX_DispFormat::ApplyFormat() {
  TSheetModel* g = &FMain->SheetModel();
  // Only the selection's column range counts; its rows play no part.
  const TGridRect sel = g->Selection();
  // Current row -1 falls back to format 0, as in UpdateNumberSample.
  const TNumFormat nf{TFloatFormat(std::max(DFListBoxFloatFormat->currentRow(), 0)),
                      TPrecision(DFSpinEditPrecision->value()), TDigits(DFSpinEditDigits->value())};
  const int dt = DFListBoxDateTimeFormat->currentRow();
  const int tm = DFListBoxTimeFormat->currentRow();
  const int align = HAlignmentItem();
  for (int c = sel.Left; c <= sel.Right; ++c) {
    g->SetColNumberFormat(c, nf);
    // A list without a chosen item (the column's pattern is not one of the list's) gives no
    // pattern: the column keeps its own.
    if (dt >= 0 && dt < FDateTimeFormats.size()) g->SetColDateTimeFormat(c, FDateTimeFormats[dt]);
    if (tm >= 0 && tm < FTimeFormats.size()) g->SetColTimeFormat(c, FTimeFormats[tm]);
    // -1 means no radio button is checked, and the column keeps its alignment.
    if (align >= 0) g->SetColHAlignment(c, TCCHAlignment(align));
  }
  FUnchanged = true;
  DFButtonApply->setEnabled(false);
}

int TVX_DispFormat::HAlignmentItem() const { return DFRadioGrpHAlignmentButtons->checkedId(); }

void TVX_DispFormat::SetHAlignmentItem(int Index) {
  // An index equal to the current choice returns at once, so it neither runs the click handler nor
  // marks a change; indexes outside 0 to 3 are ignored too.
  if (Index < 0 || Index > 3 || Index == HAlignmentItem()) return;
  DFRadioGrpHAlignmentButtons->button(Index)->setChecked(true);
  DFRadioGrpHAlignmentClick(DFRadioGrpHAlignment);
}

void TVX_DispFormat::DFListBoxFloatFormatClick(QObject*) { UpdateNumberSample(); }
void TVX_DispFormat::DFSpinEditDigitsChange(QObject*) { UpdateNumberSample(); }
void TVX_DispFormat::DFSpinEditPrecisionChange(QObject*) { UpdateNumberSample(); }
void TVX_DispFormat::DFListBoxDateTimeFormatClick(QObject*) { MarkChanged(); }
void TVX_DispFormat::DFListBoxTimeFormatClick(QObject*) { MarkChanged(); }

void TVX_DispFormat::DFRadioGrpHAlignmentClick(QObject*) {
  const int item = HAlignmentItem();
  // The note is updated only when a button is checked, but the change is marked either way.
  if (item >= 0) DFLabelHAlignNotes->setText(QString::fromLatin1(kAlignNotes[item]));
  MarkChanged();
}

void TVX_DispFormat::DFButtonApplyClick(QObject*) { ApplyFormat(); }

void TVX_DispFormat::DFButtonResetToDefClick(QObject*) {
  TSheetModel* g = &FMain->SheetModel();
  QWidget* page = DFPageControl->currentWidget();
  // Only the page shown is reset; the other pages keep what they have.
  if (page == DFTabSheetNumber) {
    DFListBoxFloatFormat->setCurrentRow(int(g->DefNumberFormat()));
    DFSpinEditDigits->setValue(g->DefNumberDigits());
    DFSpinEditPrecision->setValue(MaxNumPrecision);
    // The signals of the three setters above already ran this with partial values; this run sees
    // all three.
    UpdateNumberSample();
  } else if (page == DFTabSheetDateTime) {
    // A default pattern missing from the list clears the list's current row, yet the change is
    // still marked.
    DFListBoxDateTimeFormat->setCurrentRow(IndexOfText(FDateTimeFormats, g->DefDateTimeFormat()));
    MarkChanged();
  } else if (page == DFTabSheetTime) {
    DFListBoxTimeFormat->setCurrentRow(IndexOfText(FTimeFormats, g->DefTimeFormat()));
    MarkChanged();
  } else if (page == DFTabSheetAlignment) {
    // SetHAlignmentItem marks the change itself, but only when the default differs from the
    // current choice.
    SetHAlignmentItem(int(g->DefHAlignment()));
  }
}

void TVX_DispFormat::DFButtonSetAsNewDefClick(QObject*) {
  TSheetModel* g = &FMain->SheetModel();
  QWidget* page = DFPageControl->currentWidget();
  if (page == DFTabSheetNumber) {
    // Writes the number settings straight to the model's defaults; the selected columns are not
    // touched and the changed mark stays.
    g->SetDefNumberFormat(TFloatFormat(std::max(DFListBoxFloatFormat->currentRow(), 0)));
    g->SetDefNumberDigits(DFSpinEditDigits->value());
    // Precision is saved whatever format is chosen, even while its spin edit is hidden.
    g->SetDefNumberPrecision(DFSpinEditPrecision->value());
  } else if (page == DFTabSheetDateTime) {
    // No chosen item gives no pattern: the default stays.
    const int i = DFListBoxDateTimeFormat->currentRow();
    if (i >= 0 && i < FDateTimeFormats.size()) g->SetDefDateTimeFormat(FDateTimeFormats[i]);
  } else if (page == DFTabSheetTime) {
    const int i = DFListBoxTimeFormat->currentRow();
    if (i >= 0 && i < FTimeFormats.size()) g->SetDefTimeFormat(FTimeFormats[i]);
  } else if (page == DFTabSheetAlignment) {
    const int i = HAlignmentItem();
    if (i >= 0) g->SetDefHAlignment(TCCHAlignment(i));
  }
}

// All three width buttons run the data window's own column-width command, passing its menu item as
// the sender.
void TVX_DispFormat::DFSButtonAutoColWidthClick(QObject*) { FMain->AdjustColWidths1Click(FMain->AdjustColWidths1); }

void TVX_DispFormat::keyPressEvent(QKeyEvent* Event) {
  // No Escape button: Escape does not close the dialog.
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TVX_DispFormat::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Centred on every show, after the base handler has run.
  CentreOnDesktop(this);
}

