// The command runner: a command short of memory is told by name, as not completed only when the
// window's document state is the same after it as before; what a command switched on for its run
// is switched off however it ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <functional>
#include <new>
#include <stdexcept>

#include "platform/Commands.h"
#include "platform/UiServices.h"

namespace {

const QString kNotDone = QStringLiteral("The command was not completed.");
const QString kPartWay = QStringLiteral("The command stopped part way; what it had done is kept.");

// Each command runs on a document whose state is a number: a command may change it, then run
// short of memory (or finish). The message must follow the comparison of the states, so a runner
// that never compares them (or always says one thing) fails a row.
TEST(Commands, ShortOfMemoryIsToldAsTheDocumentStateSays) {
  struct C {
    const char* name;
    bool withState;  // the window gives its document state
    bool changes;    // the command changes the document before it stops
    bool runsShort;  // the command meets a bad_alloc
    QString said;    // the message, empty for none
  };
  const C cases[] = {
      {"done", true, true, false, QString()},
      {"short before any change", true, false, true, "Not enough memory for \"Copy\".\n\r" + kNotDone},
      {"short after a change", true, true, true, "Not enough memory for \"Copy\".\n\r" + kPartWay},
      // A window that cannot tell is not taken at its word that nothing changed.
      {"short without a state", false, false, true, "Not enough memory for \"Copy\".\n\r" + kPartWay},
  };
  for (const C& c : cases) {
    TScopedUiServices scoped;
    qint64 document = 7;
    RunCommand(
        QStringLiteral("Copy"),
        [&] {
      if (c.changes) ++document;
      if (c.runsShort) throw std::bad_alloc();
        },
        {}, c.withState ? TDocumentState([&] { return document; }) : TDocumentState());
    if (c.said.isEmpty()) {
      EXPECT_TRUE(scoped.ui.requests.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(scoped.ui.requests.size(), 1u) << c.name;
    EXPECT_EQ(scoped.ui.requests[0].text, c.said) << c.name;
    EXPECT_EQ(scoped.ui.requests[0].type, mtError) << c.name;
  }
}

// A window that tells in its own words gets the name and whether the command changed anything;
// a failure other than memory is not the runner's to tell.
TEST(Commands, OwnTellerAndOtherFailures) {
  TScopedUiServices scoped;
  qint64 document = 0;
  QString name;
  int told = 0;
  bool changed = true;
  const TNoMemoryTeller tell = [&](const QString& Name, bool Changed) {
    name = Name;
    changed = Changed;
    ++told;
  };
  RunCommand(
      QStringLiteral("Sort"), [] { throw std::bad_alloc(); }, tell, [&] { return document; });
  EXPECT_EQ(told, 1);
  EXPECT_EQ(name, QStringLiteral("Sort"));
  EXPECT_FALSE(changed);
  RunCommand(
      QStringLiteral("Sort"),
      [&] {
    document = 1;
    throw std::bad_alloc();
      },
      tell, [&] { return document; });
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(changed);
  EXPECT_THROW(RunCommand(
                   QStringLiteral("Sort"), [] { throw std::runtime_error("x"); }, tell),
               std::runtime_error);
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(scoped.ui.requests.empty());
}

// Every window words the message by this one rule; a window's document may be named in it.
TEST(Commands, NoMemoryTextNamesTheCommandAndThePlace) {
  EXPECT_EQ(NoMemoryText(QStringLiteral("Paste"), false, QStringLiteral("the DataSheet \"a.vxp\"")),
            "Not enough memory for \"Paste\" on the DataSheet \"a.vxp\".\n\r" + kNotDone);
  EXPECT_EQ(NoMemoryText(QStringLiteral("Paste"), true), "Not enough memory for \"Paste\".\n\r" + kPartWay);
}

// A connected action or button is named by its caption as it runs (or a picture button by its
// hint), and its window's state decides the message.
TEST(Commands, ConnectedCommandsAreNamedByTheirCaptions) {
  TScopedUiServices scoped;
  QObject context;
  qint64 document = 0;
  QAction action(QStringLiteral("&Hide Lines...\tCtrl+H"));
  ConnectCommand(
      &action, &context,
      [&] {
    ++document;
    throw std::bad_alloc();
      },
      {}, [&] { return document; });
  action.trigger();
  QPushButton button;
  button.setToolTip(QStringLiteral("Copy"));
  ConnectCommand(
      &button, &context, [] { throw std::bad_alloc(); }, {}, [&] { return document; });
  button.click();
  ASSERT_EQ(scoped.ui.requests.size(), 2u);
  EXPECT_EQ(scoped.ui.requests[0].text, "Not enough memory for \"Hide Lines\".\n\r" + kPartWay);
  EXPECT_EQ(scoped.ui.requests[1].text, "Not enough memory for \"Copy\".\n\r" + kNotDone);
}

// What a command switched on is switched off when it returns and when memory runs out in it; the
// switch-off's own shortage goes no further than the scope's end.
TEST(Commands, ScopeEndRunsHoweverTheScopeEnds) {
  for (const bool runsShort : {false, true}) {
    bool busy = false;
    try {
      const TAtScopeEnd notBusy([&] { busy = false; });
      busy = true;
      if (runsShort) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_FALSE(busy) << runsShort;
  }
  int ran = 0;
  EXPECT_NO_THROW({
    const TAtScopeEnd end([&] {
      ++ran;
      throw std::bad_alloc();
    });
  });
  EXPECT_EQ(ran, 1);
}

}  // namespace
