/*
 * Compiles script source into a TScriptProgram and runs it. TScriptEngine keeps registered units,
 * and Compile records where each line starts, then compiles the system prelude, each unit in
 * registration order and finally the source, with every message routed into the program's list.
 * Execute runs the main code once on the calling thread. It sets a stack budget and a heap limit,
 * optionally starts a TimeOutWatcher thread that sets the shared stop flag, and optionally calls a
 * debugger hook for each statement. Script exceptions and stops become runtime messages, and
 * afterwards the fields of live objects are released to break reference cycles.
 */
#include "platform/script/ScriptEngine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptLibrary.h"

using namespace dzs;

QString TScriptMessage::DisplayText() const {
  const QString inner = HasPosition() ? QString("%1 [line: %2, column: %3]").arg(Text).arg(Line).arg(Col) : Text;
  switch (Kind) {
    case smHint: return "Hint: " + inner;
    case smWarning: return "Warning: " + inner;
    case smError: return "Error: " + inner;
    case smSyntaxError: return "Syntax Error: " + inner;
    case smRuntimeError: return "Runtime Error: " + inner;
    case smInfo: return "Info: " + inner;
  }
  return inner;
}

TScriptProgram::TScriptProgram() : FData(std::make_unique<ProgramData>()) {}
TScriptProgram::~TScriptProgram() = default;

const QString& TScriptProgram::SourceText() const { return FData->source; }

bool TScriptProgram::HasErrors() const { return FCompileErrors; }

void TScriptProgram::AddMsg(TScriptMsgKind kind, const QString& text, int pos) {
  TScriptMessage m;
  m.Kind = kind;
  m.Text = text;
  // Only a positive pos is a source position, and Execute passes 0 for messages not tied to the
  // code.
  if (pos > 0) {
    m.Pos = pos;
    FData->LineCol(pos, m.Line, m.Col);
  }
  FMsgs.append(m);
}

namespace {

// Counts down the time limit on its own thread, except while paused, and requests the stop when
// it runs out; a stop requested before that is not a time-out.
class TimeOutWatcher final : public RunClock {
 public:
  // left_ is the remaining time, and the seconds are widened to int64 before multiplying. The
  // watching thread starts here and runs until the destructor sets done_ and joins it.
  TimeOutWatcher(int seconds, std::atomic<bool>* stop, std::atomic<bool>* timedOut)
      : left_(std::chrono::milliseconds(int64_t(seconds) * 1000)) {
    thread_ = std::thread([this, stop, timedOut] { Watch(stop, timedOut); });
  }
  ~TimeOutWatcher() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Pause() override {
    {
      std::lock_guard<std::mutex> lock(m_);
      // Pauses are counted, so nested pauses need as many Resume calls, and a Resume with none
      // pending is ignored.
      ++paused_;
    }
    cv_.notify_all();
  }
  void Resume() override {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (paused_ > 0) --paused_;
    }
    cv_.notify_all();
  }

 private:
  using Clock = std::chrono::steady_clock;
  // While paused, the loop waits for resumption. Otherwise it waits up to left_ and subtracts the
  // elapsed time, so paused spans are never charged. For example, with a 10 s limit paused after 4
  // s, left_ is 6 s, and 6 s more are allowed after Resume.
  void Watch(std::atomic<bool>* stop, std::atomic<bool>* timedOut) {
    std::unique_lock<std::mutex> lock(m_);
    while (!done_) {
      if (paused_ > 0) {
        cv_.wait(lock, [this] { return done_ || paused_ == 0; });
        continue;
      }
      const Clock::time_point start = Clock::now();
      const bool woken = cv_.wait_for(lock, left_, [this] { return done_ || paused_ > 0; });
      left_ -= Clock::now() - start;
      if (done_) return;
      // !woken covers a full wait. left_ <= 0 covers a wake-up at or past the deadline. The
      // compare-exchange sets timedOut only if nothing had requested the stop yet.
      if (!woken || left_ <= Clock::duration::zero()) {
        bool expected = false;
        if (stop->compare_exchange_strong(expected, true)) timedOut->store(true);
        return;
      }
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  int paused_ = 0;
  Clock::duration left_;
  std::thread thread_;
};

// Pauses a clock for as long as it lives.
struct ClockPause {
  // A null clock, which means no time limit, makes both steps no-ops.
  RunClock* clock;
  explicit ClockPause(RunClock* c) : clock(c) {
    if (clock) clock->Pause();
  }
  ~ClockPause() {
    if (clock) clock->Resume();
  }
};

// Uses the exception's "fmessage" field when the object is of the exception class and the field
// index lies within its fields. A null object gives "Exception", and any other object gives its
// class name.
QString ExceptionText(ProgramData& pd, const Value& obj) {
  ObjObj* o = static_cast<ObjObj*>(obj.h);
  if (!o) return "Exception";
  auto it = pd.exceptionClass->fieldIndex.find("fmessage");
  if (o->cls->IsA(pd.exceptionClass) && it != pd.exceptionClass->fieldIndex.end() && size_t(it.value()) < o->f.size())
    return o->f[size_t(it.value())].Str();
  return QString("Exception of class \"%1\"").arg(o->cls->name);
}

}  // namespace

void TScriptProgram::Execute(int TimeOutSeconds) {
  if (FCompileErrors) {
    AddMsg(smError, "Script compiled with errors. Can't execute!", 0);
    return;
  }
  if (FRunning.load()) {
    AddMsg(smError, "Script is already running!", 0);
    return;
  }
  FMsgs.clear();
  FStop.store(false);
  FTimedOut.store(false);
  FTimeLimit = TimeOutSeconds;
  FRunning.store(true);
  FResult.clear();
  ProgramData& pd = *FData;
  {
    // The watcher lives in this block, so its thread is joined before FRunning is cleared, even
    // after an exception was caught.
    std::unique_ptr<TimeOutWatcher> watcher;
    if (TimeOutSeconds > 0) watcher = std::make_unique<TimeOutWatcher>(TimeOutSeconds, &FStop, &FTimedOut);
    Ctx c;
    c.clock = watcher.get();
    char stackProbe = 0;
    // The address of stackProbe marks where the run starts on the stack, and stackBudget bounds
    // how far below it the run may go.
    c.stackBase = &stackProbe;
    c.stackBudget = StackBudget;
#if defined(__linux__)
    // On a thread with a small stack, leave a margin of it unused.
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* low = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &low, &size) == 0 && low) {
        // The margin is the smaller of 256 KiB and one eighth of the stack. For example, with a 1
        // MiB stack and the probe 900 KiB above its low end, the margin is 128 KiB, left is 772
        // KiB, and the budget becomes min(StackBudget, 772 KiB).
        const int64_t margin = std::min<int64_t>(256 * 1024, int64_t(size) / 8);
        const int64_t left = int64_t(&stackProbe - static_cast<char*>(low)) - margin;
        c.stackBudget = std::max<int64_t>(0, std::min<int64_t>(StackBudget, left));
      }
      pthread_attr_destroy(&attr);
    }
#endif
    c.stop = &FStop;
    c.prog = &pd;
    // The heap limit is counted from the bytes already in use when the run starts, and a maxData
    // of 0 selects the engine default.
    c.heapBase = HeapBytes();
    c.heapLimit = pd.maxData > 0 ? pd.maxData : TScriptEngine::DefaultMaxDataSize;
    c.out = &FResult;
    std::function<void(int)> hook;
    if (FDebugger) {
      TScriptDebugHook debugger = FDebugger;
      hook = [this, debugger, &pd, &c](int pos) {
        if (pos <= 0) return;  // the built-in unit's own statements are not shown
        TScriptPosition p;
        p.Pos = pos;
        pd.LineCol(pos, p.Line, p.Col);
        {
          // A paused trace waits for the user: no time of the run.
          ClockPause pause(c.clock);
          debugger(*this, p);
        }
        // The stop flag is checked after the debugger returns, so a stop requested while paused
        // ends the run at this statement.
        if (FStop.load()) ThrowStop(pos);
      };
      c.debug = &hook;
    }
    std::vector<Value> globals;
    try {
      globals.reserve(pd.globalTypes.size());
      // Each global starts at its type's default value, and the main code runs until its end or an
      // exit.
      for (Type* t : pd.globalTypes) globals.push_back(DefaultValue(&c, t));
      c.globals = globals.data();
      for (Stmt* s : pd.mainCode)
        if (Exec(c, s) == fExit) break;
    } catch (ScriptRaise& e) {
      AddMsg(smRuntimeError, ExceptionText(pd, e.obj), e.pos);
    } catch (ScriptStop& e) {
      AddMsg(smRuntimeError, "Script was stopped.", e.pos);
      // A stop caused by the watcher adds a second message naming the limit.
      if (FTimedOut.load()) AddMsg(smError, QString("Time limit of %1 s exceeded").arg(TimeOutSeconds), 0);
    } catch (ScriptOutOfMemory& e) {
      AddMsg(smRuntimeError, "Out of memory", e.pos);
    } catch (std::bad_alloc&) {
      AddMsg(smRuntimeError, "Out of memory", 0);
    } catch (NativeError& e) {
      AddMsg(smRuntimeError, e.msg, 0);
    } catch (...) {
      AddMsg(smRuntimeError, "Internal error", 0);
    }
    // Free what the run left: globals, then objects kept alive only by cycles among themselves.
    c.handling.clear();
    globals.clear();
    std::vector<Value> hold;
    for (ObjObj* o = c.live; o; o = o->nextLive) hold.push_back(Value::Heap(VK::Obj, o));
    for (Value& h : hold) {
      std::vector<Value> fields;
      fields.swap(static_cast<ObjObj*>(h.h)->f);
    }
    hold.clear();
    for (ObjObj* o = c.live; o; o = o->nextLive) o->liveHead = nullptr;
  }
  FRunning.store(false);
}

struct TScriptEngine::UnitImage {
  QString name;
  QString text;
  NativeTable natives;
  std::vector<UnitInstance> instances;
};

TScriptEngine::TScriptEngine() = default;
TScriptEngine::~TScriptEngine() = default;

// A unit whose name matches an existing one, ignoring case, replaces it in place and keeps its
// position in compile order; otherwise it is appended.
void TScriptEngine::AddUnit(const TScriptUnit& Unit) {
  auto img = std::make_shared<UnitImage>();
  img->name = Unit.Name();
  img->text = Unit.Text();
  img->natives = Unit.Natives();
  img->instances = Unit.Instances();
  for (auto& u : FUnits)
    if (u->name.compare(img->name, Qt::CaseInsensitive) == 0) {
      u = std::move(img);
      return;
    }
  FUnits.push_back(std::move(img));
}

std::unique_ptr<TScriptProgram> TScriptEngine::Compile(const QString& Source, unsigned /*Options*/) {
  std::unique_ptr<TScriptProgram> prog(new TScriptProgram);
  ProgramData& pd = *prog->FData;
  pd.source = Source;
  // lineStarts holds the offset where each line begins. \n, a lone \r and \r\n each count as one
  // break. For example, "a\r\nb\rc" gives 0, 3 and 5.
  pd.lineStarts.push_back(0);
  for (int k = 0; k < Source.size(); ++k) {
    const QChar ch = Source[k];
    if (ch == '\n' || (ch == '\r' && (k + 1 >= Source.size() || Source[k + 1] != '\n')))
      pd.lineStarts.push_back(k + 1);
  }
  // The native table is built once, on the first call.
  static const NativeTable natives = SystemNatives();
  TScriptProgram* p = prog.get();
  Compiler comp(pd, [p](TScriptMsgKind kind, const QString& text, int pos) { p->AddMsg(kind, text, pos); }, natives);
  pd.rules = FRules;
  pd.maxData = FMaxDataSize;
  // Any error from the prelude, a unit or the source sets FCompileErrors, and Execute then refuses
  // to run.
  comp.CompileSource(QString::fromLatin1(SystemPrelude()), true);
  for (const auto& u : FUnits) comp.CompileUnit(u->name, u->text, u->natives, u->instances);
  comp.CompileSource(Source, false);
  prog->FCompileErrors = comp.ErrorCount() > 0;
  return prog;
}
