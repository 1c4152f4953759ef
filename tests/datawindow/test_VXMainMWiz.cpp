// Opening the Matrix Analysis Wizard from the data window: one wizard at a time, writing into the
// TextPad and holding it read-only while open.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>
#include <memory>

#include "datawindow/VXMain.h"
#include "datawindow/VXMainMWiz.h"
#include "datawindow/VXTxt.h"
#include "platform/Locale.h"
#include "platform/UiServices.h"
#include "common/TxtProbe.h"

// The TextPad's read-only state and the sheet's Read_Only both track the wizard: they turn on
// while it is open and off once it closes.
TEST(MWizOpen, OneWizardWritingIntoTheTextPad) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TScopedUiServices ui;
  TScopedFormatSettings fs{FixedFormatSettings()};
  TVX_Txt::SetSettingsFileName(dir.filePath(QStringLiteral("dezavu.ini")));
  auto txt = std::make_unique<TVX_Txt>();
  // The wizard writes into whatever VX_Txt points at. It is cleared again before txt is destroyed,
  // so it is never left pointing at a deleted window.
  VX_Txt = txt.get();
  auto main = std::make_unique<TVX_Main>();
  TZVDataSheet* s = main->ZVDataSheet1;
  s->NewSheet(3, 4);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) s->SetCell(c, r, QString::number(r * c + (c == 2 ? r * r : 0)));
  s->TagCols(1, 3, true);

  OpenAnalysisWizard(main.get());
  QPointer<TVX_MWiz> wiz = VX_MWiz;
  ASSERT_FALSE(wiz.isNull());
  // A second open does not create a new wizard: VX_MWiz must still be the same object.
  OpenAnalysisWizard(main.get());
  EXPECT_EQ(VX_MWiz, wiz.data());
  EXPECT_EQ(wiz->parentWidget(), main.get());
  EXPECT_TRUE(txt->TxtRichEdit->ReadOnly());
  EXPECT_TRUE(s->Read_Only());

  // The cases (all columns, rows 1 to 4) are added between the two Next clicks. After the second
  // click the report is already in the TextPad.
  wiz->MWBNextFinishClick(nullptr);
  wiz->AddCases(TGridRect{0, 1, 3, 4});
  wiz->MWBNextFinishClick(nullptr);
  ASSERT_EQ(wiz->ActivePageIndex(), 2);
  const QStringList lines = txt->TxtRichEdit->Lines();
  EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("Matrix analysis results. (Dezavu ")));
  EXPECT_TRUE(lines.contains(QStringLiteral("INPUT MATRIX:")));
  EXPECT_GE(TTxtProbe::MaxTabCount(*txt), 5);

  // Closing alone lifts both read-only holds. The object itself is deleted separately, through the
  // guarded pointer.
  wiz->close();
  EXPECT_FALSE(txt->TxtRichEdit->ReadOnly());
  EXPECT_FALSE(s->Read_Only());
  delete wiz.data();
  VX_Txt = nullptr;
  txt.reset();
  TVX_Txt::SetSettingsFileName(QString());  // the folder goes with the test
}
